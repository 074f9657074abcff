/*
 * Profile window: a one-column grid of profile names, the title block editor and two font-height
 * fields, all working on one shared Table. Toolbar commands and table calls go through
 * Prompter::run. Save, add and duplicate are refused while a height field holds text that is not a
 * number. Height input is filtered twice: eventFilter handles single keystrokes and
 * HeightValidator handles text that arrives at once. Each accepted edit is written to the row
 * straight away. Closing follows CloseGuard: askToClose checks the heights, posts the row and
 * offers to save, and closeAgreed then cancels updates if the answer was No.
 */
#include "unProf.h"

#include "ui/widgets/WindowPlace.h"

#include "TitleBlockEditor.h"
#include "core/data/Table.h"
#include "core/profiles/ProfileCommands.h"
#include "core/profiles/Profiles.h"
#include "core/common/Error.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/TableModel.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Tool tip of a height field whose text does not parse.
const QString NotANumberHint = u"Не является числом. Введите число, например 2,5"_s;

// Text that reaches a height field all at once (pasted, dropped, composed)
// passes the key filter character by character.
class HeightValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Rewrites the input to its filtered form and moves pos with it. Empty or parseable text is
    // Acceptable; anything else is Intermediate, which leaves the text in the field so the user
    // can go on typing.
    State validate(QString &input, int &pos) const override
    {
        input = ProfileCommands::filterHeightText(input, &pos);
        return input.isEmpty() || ProfileCommands::parseHeight(input) ? Acceptable : Intermediate;
    }
};

// Ctrl+A, Ctrl+V and the like are commands even where the platform reports
// their letter as text; Backspace and Delete report control characters.
bool typesText(const QKeyEvent &key)
{
    // Empty text means a key with no character (arrows, function keys). Ctrl or Meta makes the key
    // a command.
    if (key.text().isEmpty() || key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    // A control character, as Backspace or Delete report, makes the key not count as text.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

} // namespace

TProfFrm::TProfFrm(Table &CDSShtamp, SettingsStore &store, const Folders &folders, Prompter &prompter,
                   QWidget *parent)
    : QWidget(parent, Qt::Tool), m_table(CDSShtamp), m_store(store), m_folders(folders), m_prompter(prompter)
{
    setObjectName(u"ProfFrm"_s);
    setWindowTitle(u"Описание профиля пользователя"_s);
    WindowPlace::follow(this, store, parent);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(u"Редактирование"_s, this);
    bar->setObjectName(u"ProfToolbar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Ribbon::setHint(bar, u"Кнопки и инструменты для редактирования"_s);
    // Each entry gives an action its object name, caption, standard icon and slot, in toolbar
    // order.
    const struct { const char16_t *name, *caption; QStyle::StandardPixmap icon; void (TProfFrm::*slot)(); } commands[] = {
        {u"actProfSave", u"Сохранить", QStyle::SP_DialogSaveButton, &TProfFrm::save},
        {u"actProfAdd", u"Добавить", QStyle::SP_FileIcon, &TProfFrm::add},
        {u"actProfDuplicate", u"Дублировать", QStyle::SP_FileDialogNewFolder, &TProfFrm::duplicate},
        {u"actProfDelete", u"Удалить", QStyle::SP_TrashIcon, &TProfFrm::remove},
    };
    for (const auto &c : commands) {
        QAction *a = bar->addAction(style()->standardIcon(c.icon), QStringView(c.caption).toString());
        a->setObjectName(QStringView(c.name).toString());
        connect(a, &QAction::triggered, this, c.slot);
    }
    QAction *close = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), u"Закрыть"_s);
    close->setObjectName(u"actProfClose"_s);
    connect(close, &QAction::triggered, this, &QWidget::close);
    layout->addWidget(bar);

    auto *body = new QHBoxLayout;
    m_grid = new DataGrid(CDSShtamp, {{u"NameProf"_s, u"Имя профиля"_s, Qt::AlignLeft, 180, 50}}, u"GridProf"_s, this);
    m_grid->setObjectName(u"GridProf"_s);
    m_grid->setMinimumWidth(200);
    m_grid->horizontalHeader()->setFixedHeight(24);
    m_grid->verticalHeader()->show();
    m_grid->verticalHeader()->setFixedWidth(14);
    body->addWidget(m_grid);
    auto *right = new QVBoxLayout;
    m_block = new TitleBlockEditor(CDSShtamp, this);
    right->addWidget(m_block);
    auto *form = new QFormLayout;
    m_heightShtamp = heightEdit(u"FontSizeShtamp"_s);
    m_heightVedaz = heightEdit(u"FontSizeVedaz"_s);
    form->addRow(u"Размер шрифта  штампа (ACAD):"_s, m_heightShtamp);
    form->addRow(u"Размер шрифта таблиц  (ACAD):"_s, m_heightVedaz);
    right->addLayout(form);
    right->addStretch();
    body->addLayout(right);
    layout->addLayout(body, 1);

    // Edit failures from the grid and from the title block are shown as errors over this window.
    connect(m_grid->tableModel(), &TableModel::editFailed, this, [this](const QString &m) { m_prompter.error(this, m); });
    connect(m_block, &TitleBlockEditor::editFailed, this, [this](const QString &m) { m_prompter.error(this, m); });
    // Heights reload only when the row moves or the table resets, not on rowChanged.
    connect(&m_table, &Table::currentChanged, this, &TProfFrm::refreshHeights);
    connect(&m_table, &Table::reset, this, &TProfFrm::refreshHeights);

    // Column widths are restored before the profiles are reloaded, each under its own run so that
    // one failing does not stop the other.
    m_prompter.run(this, [this] { m_grid->restoreWidths(m_store); });
    m_prompter.run(this, [this] { Profiles::reload(m_table, m_folders); });
    // Fills the heights once even if the reload raised neither signal.
    refreshHeights();
}

TProfFrm::~TProfFrm()
{
    // Column widths go back to the store when the window is destroyed.
    m_prompter.run(this, [this] { m_grid->saveWidths(m_store); });
}

QLineEdit *TProfFrm::heightEdit(const QString &field)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(u"Ed"_s + field);
    e->setFixedWidth(60);
    // refreshHeights reads this property to know which field the edit shows.
    e->setProperty("field", field);
    e->setValidator(new HeightValidator(e));
    // Keystrokes reach eventFilter before the edit handles them.
    e->installEventFilter(this);
    connect(e, &QLineEdit::textEdited, this, [this, e, field](const QString &text) {
        const auto v = ProfileCommands::parseHeight(text);
        // A blank field is accepted and written as a null value.
        const bool ok = v || text.trimmed().isEmpty();
        // Unparseable text turns the field pink with the hint and returns without writing, so the
        // row keeps its previous value.
        e->setStyleSheet(ok ? QString() : u"background: #ffd6d6;"_s);
        e->setToolTip(ok ? QString() : NotANumberHint);
        if (!ok)
            return;
        m_prompter.run(this, [this, &field, &v] {
            m_table.edit();
            m_table.setValue(field, v ? QVariant(*v) : QVariant());
        });
    });
    return e;
}

bool TProfFrm::eventFilter(QObject *watched, QEvent *event)
{
    auto *e = qobject_cast<QLineEdit *>(watched);
    // Only key presses in the two height fields are filtered; everything else falls through to the
    // base class.
    if (e && (e == m_heightShtamp || e == m_heightVedaz) && event->type() == QEvent::KeyPress) {
        // Filtered here rather than by the validator alone, which would
        // clear the field's undo history whenever it drops a character.
        auto *key = static_cast<QKeyEvent *>(event);
        if (typesText(*key)) {
            const QString kept = ProfileCommands::filterHeightText(key->text());
            // The whole keystroke passes the filter, so the edit handles it normally.
            if (kept == key->text())
                return false;
            // Only the kept part is inserted and the event is consumed. A key whose text is fully
            // dropped does nothing.
            if (!kept.isEmpty())
                e->insert(kept);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TProfFrm::refreshHeights()
{
    const bool has = m_table.isActive() && !m_table.isEmpty();
    for (QLineEdit *e : {m_heightShtamp, m_heightVedaz}) {
        const QVariant v = has ? m_table.value(e->property("field").toString()) : QVariant();
        // A stored value the filter would not let through ("-1") is shown
        // as it is, not as the filter would cut it.
        const QValidator *filter = e->validator();
        // The validator is detached for setText, so that a stored value is shown as it is, and
        // then put back.
        e->setValidator(nullptr);
        // The stored decimal point is shown as a comma: 2.5 becomes "2,5".
        e->setText(v.isNull() ? QString() : QString::number(v.toDouble()).replace(u'.', u','));
        e->setValidator(filter);
        // Loading a row clears any error mark left by the previous text.
        e->setStyleSheet(QString());
        e->setToolTip(QString());
        e->setEnabled(has);
    }
}

bool TProfFrm::heightsAreValid()
{
    for (QLineEdit *e : {m_heightShtamp, m_heightVedaz}) {
        const QString t = e->text();
        // A blank field passes. Unparseable text shows its own text in the message and takes the
        // focus.
        if (!t.trimmed().isEmpty() && !ProfileCommands::parseHeight(t)) {
            m_prompter.error(this, u"Размер шрифта \"%1\" не является числом. Введите число, например 2,5"_s.arg(t));
            e->setFocus();
            return false;
        }
    }
    return true;
}

void TProfFrm::save()
{
    if (heightsAreValid())
        m_prompter.run(this, [this] { Profiles::save(m_table, m_folders); });
}

void TProfFrm::add()
{
    if (heightsAreValid())
        m_prompter.run(this, [this] { ProfileCommands::add(m_table); });
}

void TProfFrm::duplicate()
{
    if (heightsAreValid())
        m_prompter.run(this, [this] { ProfileCommands::duplicate(m_table); });
}

void TProfFrm::remove()
{
    // Unlike the other commands, removal does not check the height fields first.
    m_prompter.run(this, [this] { ProfileCommands::remove(m_table); });
}

bool TProfFrm::askToClose()
{
    // Reset on every ask, so that a No from an earlier, cancelled close does not carry over.
    m_discard = false;
    // Bad heights, or a failure while posting the row under run, keep the window open without any
    // question.
    if (!heightsAreValid() || !m_prompter.run(this, [this] {
            if (m_table.isActive())
                m_table.checkBrowseMode();
        }))
        return false;
    // An inactive table counts as having no changes, so the window closes without asking.
    const int changes = m_table.isActive() ? m_table.changeCount() : 0;
    if (changes == 0)
        return true;
    // Yes saves the profiles; No only sets m_discard, so the changes are kept until closeAgreed.
    return m_prompter.askBeforeLosing(
        this, u"Есть изменения!!!"_s, ProfileCommands::closeQuestionText(changes),
        [this] {
            Profiles::save(m_table, m_folders);
            return true;
        },
        [this] { m_discard = true; });
}

void TProfFrm::closeAgreed()
{
    // Updates are cancelled only after No; after Yes they are already saved.
    if (m_discard && m_table.isActive())
        m_table.cancelUpdates();
    m_discard = false;
    markAgreed();
}

void TProfFrm::closeEvent(QCloseEvent *event)
{
    closeAsked(event);
}
