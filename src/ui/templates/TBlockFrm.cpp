/*
 * Block window: a grid over the block table CDBl with quick search, a status line and a ribbon.
 * Lines arrive through cutInto, which opens the window and cuts them out of the base or the
 * specification. They leave through exportBlock into either table, or are discarded once closing
 * is agreed. When its owner is a base window other than the main one, the window filters the
 * owner's close events, so the owner cannot close until the block question is answered.
 */
#include "TBlockFrm.h"

#include "ui/app/unVedaz.h"
#include "core/base/Categories.h"
#include "core/session/unDm.h"
#include "ui/widgets/WindowPlace.h"
#include "ui/widgets/AddedLines.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/FindDialog.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/QuickSearchBar.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/StatusLine.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TBlockFrm::TBlockFrm(TDM &dm, SettingsStore &store, Prompter &prompter, QWidget *owner, TVedazFr *main)
    : QMainWindow(owner, Qt::Window), m_dm(dm), m_store(store), m_prompter(prompter),
      m_main(main), m_frame(this, prompter, store)
{
    setObjectName(u"BlockFrm"_s);
    setWindowTitle(u"Блоки спецификации"_s);
    resize(1100, 520);
    WindowPlace::follow(this, store, main);

    const auto [central, layout, ribbon] = m_frame.body(u"Блоки спецификации"_s);
    m_ribbon = ribbon;
    // The category list is rebuilt from categoryNames() each time it is asked for. Prim offers two
    // fixed choices.
    const QList<GridColumn> columns = {
        {u"Otm"_s, QString(), Qt::AlignCenter, 24, 0, false, GridColumn::Editor::Check},
        {u"Kategoria"_s, u"Категории"_s, Qt::AlignLeft, 120, 50, false, GridColumn::Editor::List,
         [this] { return categoryNames(); }},
        {u"Name"_s, u"Наименование"_s, Qt::AlignLeft, 250, 200, false},
        {u"Tip"_s, u"Тип, марка"_s, Qt::AlignLeft, 120, 100, false},
        {u"Cod"_s, u"Код оборудования"_s, Qt::AlignLeft, 110, 30, false},
        {u"Zavod"_s, u"Завод изготовитель"_s, Qt::AlignLeft, 120, 100, false},
        {u"EdIzm"_s, u"Ед. измерения"_s, Qt::AlignLeft, 70, 10, false},
        {u"Kolvo"_s, u"Количество"_s, Qt::AlignLeft, 70, 20, false},
        {u"MassaEd"_s, u"Масса ед. кг"_s, Qt::AlignLeft, 70, 20, false},
        {u"Prim"_s, u"Примечания"_s, Qt::AlignLeft, 100, 100, false, GridColumn::Editor::Combo,
         [] { return QStringList{u"Стояки"_s, u"Магистрали"_s}; }},
    };
    m_grid = m_frame.addGrid(new DataGrid(*dm.CDBl, columns, u"GridBlock"_s, central));
    m_grid->setObjectName(u"BlockGrid"_s);
    m_grid->setHeaderSorting(true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    layout->addWidget(m_grid, 1);
    m_quickSearch = new QuickSearchBar(m_grid, central);
    layout->addWidget(m_quickSearch);
    statusBar()->setObjectName(u"StatusBarBlock"_s);
    m_frame.addStatus(statusBar(), *dm.CDBl);
    buildRibbon();

    // a base window does not close over lines still in the block; the
    // program's end asks every window itself
    if (owner && owner != main)
        owner->installEventFilter(this);
    m_frame.refreshStatus();
}

TBlockFrm::~TBlockFrm() = default;

TBlockFrm *TBlockFrm::cutInto(TDM &dm, SettingsStore &store, Prompter &prompter, QWidget *owner, TVedazFr *main,
                              BlockCommands::Source source)
{
    // The window is shown before the cut.
    auto *w = new TBlockFrm(dm, store, prompter, owner, main);
    w->show();
    // Any source other than Base cuts from the specification table CDSVedaz.
    Table &from = source == BlockCommands::Source::Base ? *dm.CDSBase : *dm.CDSVedaz;
    BlockCommands::cut(from, source, *dm.CDBl);
    return w;
}

QStringList TBlockFrm::categoryNames() const
{
    return Categories::names(*m_dm.CDKat);
}

void TBlockFrm::exportBlock()
{
    // When the base is not shown, the lines go to the specification without asking. Yes keeps the
    // base, No switches to the specification, and any other answer returns with the block
    // untouched.
    bool toBase = m_dm.baseSession.BaseShow();
    if (toBase) {
        switch (m_prompter.question(this, u"Экспорт"_s,
                                    u"Перенести строки блока в базу спецификации?\n"
                                    u"«Да» — в базу, «Нет» — в спецификацию перед текущей записью."_s)) {
        case Prompter::Answer::Yes:
            break;
        case Prompter::Answer::No:
            toBase = false;
            break;
        default:
            return;
        }
    }
    // what is typed in the target goes in first, whichever window types it
    Table &target = toBase ? *m_dm.CDSBase : *m_dm.CDSVedaz;
    // A row still being typed in the target is posted first, so the count below includes it.
    target.postEdits();
    const int shownBefore = target.recordCount();
    const int moved = BlockCommands::exportTo(*m_dm.CDBl, target,
                                              toBase ? BlockCommands::Source::Base : BlockCommands::Source::Specification);
    // The report appears over the main window when there is one, or over this window otherwise.
    AddedLines::report(m_main ? static_cast<QWidget *>(m_main) : this, target, moved, shownBefore);
    // The close goes through closeEvent and its question, like any other close.
    close();
}

bool TBlockFrm::mayLoseLines()
{
    Table &t = *m_dm.CDBl;
    // An inactive or empty block has nothing to lose, so there is no warning.
    if (!t.isActive() || t.isEmpty())
        return true;
    // Only Ok agrees; any other answer keeps the window.
    return m_prompter.warning(this, u"Вы потеряете данные в блоке, закрыть?"_s) == Prompter::Answer::Ok;
}

bool TBlockFrm::askToClose()
{
    // When commitPending fails, the loss warning is never shown.
    return commitPending() && mayLoseLines();
}

void TBlockFrm::closeAgreed()
{
    // The block's lines are discarded only after every window agreed.
    m_prompter.run(this, [this] { BlockCommands::discard(*m_dm.CDBl); });
    markAgreed();
}

void TBlockFrm::closeEvent(QCloseEvent *event)
{
    closeAsked(event);
}

// The owning base window closes only once the block's question is answered.
bool TBlockFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Once closing has been agreed, the owner's close passes without a second question. Otherwise
    // a refusal ignores and consumes the event so the owner stays open, and agreement discards the
    // lines before the owner closes.
    if (event->type() == QEvent::Close && !isAgreed()) {
        if (!askToClose()) {
            event->ignore();
            return true;
        }
        closeAgreed();
    }
    return QMainWindow::eventFilter(watched, event);
}
