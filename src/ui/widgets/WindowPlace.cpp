#include "WindowPlace.h"

#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString PlacesKey = Registry::ProgramKey + u"\\Windows"_s;

// Smaller than this a tool window is of no use beside the main window: it
// is cascaded over it instead.
constexpr int UsableWidth = 480;
constexpr int UsableHeight = 260;
constexpr int CascadeStep = 32;

QRect availableArea(const QWidget *w, const QPoint &near)
{
    const QScreen *s = QGuiApplication::screenAt(near);
    if (!s)
        s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect fitInto(QRect r, const QRect &area)
{
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
    return r;
}

// The window manager's frame around the client area, as the main window
// has it; none before a window is framed.
QMargins frameOf(const QWidget *w)
{
    const QRect f = w->frameGeometry(), g = w->geometry();
    if (!f.isValid() || f == g)
        return {};
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// Gives `window` the frame rectangle `r` (its frame being `frame`), moved
// and shrunk into `area`.
void setFrameRect(QWidget *window, const QRect &r, const QRect &area, const QMargins &frame)
{
    const QRect fitted = fitInto(r, area);
    window->resize(fitted.size().shrunkBy(frame));
    window->move(fitted.topLeft());
}

// Places a window on its first showing and keeps its place when it hides.
class Placer : public QObject
{
public:
    Placer(QWidget *window, SettingsStore &store, const QWidget *main, std::function<void()> designed)
        : QObject(window), m_window(window), m_store(store), m_main(main), m_designed(std::move(designed))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !event->spontaneous() && !m_placed) {
            m_placed = true;
            if (!restore())
                placeFirst();
        } else if (event->type() == QEvent::Hide && !event->spontaneous() && m_placed) {
            keep();
        }
        return false;
    }

private:
    QString key() const { return m_window->objectName(); }

    bool restore()
    {
        const auto saved = m_store.readString(PlacesKey, key());
        if (!saved || saved->isEmpty())
            return false;
        const QByteArray geometry = QByteArray::fromBase64(saved->toLatin1());
        if (geometry.isEmpty() || !m_window->restoreGeometry(geometry))
            return false;
        if (!m_window->isMaximized()) {
            // the screen it was left on may be gone or smaller now
            const QRect area = availableArea(m_window, m_window->geometry().center());
            QRect g = m_window->geometry();
            const QMargins frame = frameOf(m_main ? m_main : m_window);
            const QRect fitted = fitInto(g.marginsAdded(frame), area).marginsRemoved(frame);
            if (fitted != g)
                m_window->setGeometry(fitted);
        }
        // a second window of the kind does not hide the first
        const int step = others();
        if (step > 0 && !m_window->isMaximized())
            m_window->move(m_window->pos() + QPoint(CascadeStep, CascadeStep) * step);
        return true;
    }

    void placeFirst()
    {
        if (m_designed) {
            m_designed();
            return;
        }
        if (!m_main)
            return;
        // the window is not framed yet: its frame will be the main window's
        const QMargins frame = frameOf(m_main);
        const QRect main = m_main->frameGeometry();
        const QRect area = availableArea(m_window, main.center());
        const QSize size = m_window->size().grownBy(frame);
        setFrameRect(m_window, WindowPlace::firstPlace(size, main, area, others()), area, frame);
    }

    // Visible windows of the same name beside this one.
    int others() const
    {
        int n = 0;
        for (const QWidget *w : QApplication::topLevelWidgets())
            if (w != m_window && w->isVisible() && w->objectName() == m_window->objectName())
                ++n;
        return n;
    }

    void keep()
    {
        try {
            m_store.writeString(PlacesKey, key(), QString::fromLatin1(m_window->saveGeometry().toBase64()));
        } catch (const std::exception &) {
            // a settings file that cannot be written costs the place, nothing else
        }
    }

    QWidget *m_window;
    SettingsStore &m_store;
    QPointer<const QWidget> m_main;
    std::function<void()> m_designed;
    bool m_placed = false;
};

} // namespace

namespace WindowPlace {

QRect firstPlace(const QSize &size, const QRect &main, const QRect &area, int step)
{
    const int right = area.right() - main.right();
    if (step == 0 && right >= std::min(size.width(), UsableWidth))
        return fitInto(QRect(QPoint(main.right() + 1, main.top()), QSize(std::min(size.width(), right), size.height())),
                       area);
    const int below = area.bottom() - main.bottom();
    if (step == 0 && below >= std::min(size.height(), UsableHeight))
        return fitInto(
            QRect(QPoint(main.left(), main.bottom() + 1), QSize(size.width(), std::min(size.height(), below))), area);
    const QPoint offset(CascadeStep * (step + 1), CascadeStep * (step + 1));
    return fitInto(QRect(main.topLeft() + offset, size), area);
}

void placeInside(QWidget *window, const QPoint &at, const QSize &size)
{
    const QMargins frame = frameOf(window);
    setFrameRect(window, QRect(at, size.grownBy(frame)), availableArea(window, at), frame);
}

void follow(QWidget *window, SettingsStore &store, const QWidget *main)
{
    new Placer(window, store, main, {});
}

void followMain(QWidget *window, SettingsStore &store, std::function<void()> designed)
{
    new Placer(window, store, nullptr, std::move(designed));
}

} // namespace WindowPlace
