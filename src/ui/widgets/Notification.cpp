/*
 * Builds rich-text notice labels on a host widget and stacks them at the host's bottom right.
 * Callers build HTML with savedHtml or textHtml, which use the placeholders src="info" and
 * src="ok". The constructor swaps those placeholders for PNG data URLs and picks a green frame
 * when "ok" is present, a yellow one otherwise. show creates, raises and places a label, then a
 * single-shot timer removes it and places the remaining ones again, so arrange runs after each
 * appearance and each disappearance.
 */
#include "Notification.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Renders the icon at 24×24, writes it as PNG into an in-memory buffer and returns it as a base64
// data URL, which the label's rich text can show without a resource file.
QString imageData(const QIcon &icon)
{
    const QPixmap pm = icon.pixmap(24, 24);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    pm.save(&buf, "PNG");
    return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

// The pictures of the notifications' documents, made once: "info" for a
// message, "ok" for a success.
QString infoImageData()
{
    // The static local is encoded on the first call and reused by every later notice; it needs a
    // running QApplication because it asks the application style.
    static const QString data = imageData(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    return data;
}

QString okImageData()
{
    // Uses the theme's "emblem-ok" icon where the theme has one, else the style's apply-button
    // icon; it is also encoded only once.
    static const QString data = imageData(
        QIcon::fromTheme(u"emblem-ok"_s, QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton)));
    return data;
}

} // namespace

QString Notification::savedHtml()
{
    // The src="ok" placeholder is what makes the constructor choose the green success frame.
    return u"<img src=\"ok\" align=\"middle\"> <FONT color=\"#1B6E20\" size=\"9\" face=\"Arial\">Успешно сохранено</FONT>"_s;
}

QString Notification::textHtml(const QString &text)
{
    // Escaping makes characters such as < or & appear as typed instead of being read as markup.
    return u"<img src=\"info\" align=\"middle\"> "_s + text.toHtmlEscaped();
}

Notification::Notification(QWidget *host, const QString &html) : QLabel(host)
{
    setObjectName(u"Notification"_s);
    setTextFormat(Qt::RichText);
    QString body = html;
    // Success is decided before the replacements below, because after them no "ok" placeholder is
    // left in the text.
    const bool success = body.contains(u"src=\"ok\""_s);
    body.replace(u"src=\"info\""_s, u"src=\""_s + infoImageData() + u'"');
    body.replace(u"src=\"ok\""_s, u"src=\""_s + okImageData() + u'"');
    // A FONT size is a point size here, as in the box this stands for.
    body.replace(u"size=\"9\""_s, u"style=\"font-size:9pt\""_s);
    setText(body);
    setStyleSheet(success ? u"QLabel#Notification { background: #e9f6ea; border: 1px solid #7cb87f; border-radius: 4px; padding: 8px 14px; }"_s
                          : u"QLabel#Notification { background: #fffbe6; border: 1px solid #c8b878; border-radius: 4px; padding: 8px 14px; }"_s);
    // Clicks pass through to the widgets underneath, so a notice never blocks the window it
    // covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Sizes the label to its text before arrange reads its width and height.
    adjustSize();
}

Notification *Notification::show(QWidget *host, const QString &html, int milliseconds)
{
    auto *n = new Notification(host, html);
    // Qualified because the static show declared in this class hides the inherited show() name.
    n->QLabel::show();
    n->raise();
    arrange(host);
    // The QPointer becomes null if the host is destroyed before the timer fires, so arrange is
    // then skipped; the timer is tied to n, so it never fires after n is gone.
    QPointer<QWidget> h(host);
    QTimer::singleShot(milliseconds, n, [n, h] {
        // deleteLater only deletes once control returns to the event loop; hiding now makes
        // arrange skip this notice while it is still a child of the host.
        n->deleteLater();
        n->hide();
        if (h)
            arrange(h);
    });
    return n;
}

void Notification::arrange(QWidget *host)
{
    // The bottom right of the part of the window the screen shows: a window
    // wider than the room right of it still shows its notices.
    QRect visible = host->rect();
    if (const QScreen *screen = host->screen()) {
        // availableGeometry is in global coordinates; moving it by minus the host's global
        // top-left puts it in host coordinates. Example: host at global (100, 50) turns a screen
        // area starting at (0, 0) into one starting at (-100, -50). With no overlap the whole host
        // rect is used.
        const QRect onScreen = screen->availableGeometry().translated(-host->mapToGlobal(QPoint()));
        if (onScreen.intersects(visible))
            visible &= onScreen;
    }
    // The lowest notice ends 30 pixels above the visible bottom.
    int bottom = visible.bottom() - 30;
    const auto all = host->findChildren<Notification *>(Qt::FindDirectChildrenOnly);
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        Notification *n = *it;
        if (n->isHidden())
            continue;
        // Each notice sits 16 px from the right edge and 6 px above the one below it. Example:
        // bottom 770 and heights 40 give tops at 730, then 684.
        n->move(visible.right() - n->width() - 16, bottom - n->height());
        bottom -= n->height() + 6;
    }
}
