#include "unVedaz.h"

#include "data/unDm.h"
#include "profiles/Profiles.h"
#include "shell/Folders.h"
#include "shell/Registry.h"
#include "shell/SettingsStore.h"
#include "widgets/DataGrid.h"
#include "widgets/Notification.h"
#include "widgets/Prompter.h"
#include "widgets/Ribbon.h"
#include "widgets/TableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QStringList kSpecFilters = {u"Файлы спецификации (*.sxml)"_s, u"*.xml (*.xml)"_s, u"Все файлы (*)"_s};

QList<GridColumn> vedazColumns()
{
    return {
        {u"NRec"_s, u"№"_s, Qt::AlignRight, 15, 0},
        {u"Name"_s, u"Наименование и техническая характеристика"_s, Qt::AlignLeft, 272, 200},
        {u"Tip"_s, u"Тип, марка"_s, Qt::AlignLeft, 118, 100},
        {u"Cod"_s, u"Код оборудования"_s, Qt::AlignLeft, 135, 30},
        {u"Zavod"_s, u"Завод изготовитель"_s, Qt::AlignLeft, 23, 100},
        {u"EdIzm"_s, u"Ед. измерения"_s, Qt::AlignLeft, 23, 10},
        {u"Kolvo"_s, u"Кол-во"_s, Qt::AlignRight, 23, 0},
        {u"MassaEd"_s, u"Масса ед. кг."_s, Qt::AlignRight, 356, 0},
        {u"Prim"_s, u"Примечание"_s, Qt::AlignLeft, 229, 100},
    };
}

QColor fromBgr(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

TVedazFr::TVedazFr(TDM &dm, SettingsStore &store, Folders &folders, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_store(store), m_folders(folders), m_prompter(prompter),
      m_doc(*dm.CDSVedaz, store, folders)
{
    setObjectName(u"VedazFr"_s);
    setWindowTitle(Title);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ribbon = new Ribbon(u"Подготовка спецификации"_s, central);
    layout->addWidget(m_ribbon);
    DBGrid1 = new DataGrid(*dm.CDSVedaz, vedazColumns(), u"GridSpech"_s, central);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    layout->addWidget(DBGrid1, 1);
    setCentralWidget(central);
    buildRibbon();
    buildStatusBar();

    connect(DBGrid1->tableModel(), &TableModel::editFailed, this,
            [this](const QString &message) { m_prompter.error(this, message); });
    DBGrid1->tableModel()->setRowBrush([this](int row) { return rowBrush(row); });
    connect(dm.CDSVedaz, &Table::currentChanged, this, &TVedazFr::refreshStatus);

    runCreationSteps();
}

TVedazFr::~TVedazFr()
{
    m_prompter.run(this, [this] { DBGrid1->saveWidths(m_store); });
}

QAction *TVedazFr::makeAction(const QString &name, const QString &caption, const QString &hintTitle,
                              const QString &hintText)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    Ribbon::setHint(a, hintTitle.isEmpty() ? caption : hintTitle, hintText);
    return a;
}

QAction *TVedazFr::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TVedazFr::buildRibbon()
{
    QStyle *st = style();
    auto icon = [st](QStyle::StandardPixmap p) { return st->standardIcon(p); };
    auto later = [](QAction *a) { a->setEnabled(false); return a; };

    const int file = m_ribbon->addTab(u"Файл"_s);
    const int exportTab = m_ribbon->addTab(u"Экспорт"_s);
    const int settings = m_ribbon->addTab(u"Настройка"_s);
    Q_UNUSED(settings);

    RibbonGroup *g = m_ribbon->addGroup(file, u"Буфер"_s, u"Функции буфера обмена"_s,
                                        u"Функции копирования, вырезания и вставки ... "_s);
    QAction *paste = later(makeAction(u"actPaste"_s, u"Вставить"_s, u"из буфера обмена"_s));
    paste->setIcon(icon(QStyle::SP_DialogApplyButton));
    g->addLarge(paste);
    g->addSmall(later(makeAction(u"actCut"_s, u"Вырезать"_s)))->defaultAction()->setIcon(icon(QStyle::SP_DialogDiscardButton));
    g->addSmall(later(makeAction(u"actCopy"_s, u"Копировать"_s)))->defaultAction()->setIcon(icon(QStyle::SP_FileDialogContentsView));

    g = m_ribbon->addGroup(file, u"Редактирование"_s, u"Кнопки и инструменты для редактирования"_s);
    struct Item { const char16_t *name, *caption, *title, *text; QStyle::StandardPixmap icon; };
    const Item editItems[] = {
        {u"actAdd", u"Добавить", u"запись в конец базы", u"", QStyle::SP_FileIcon},
        {u"actInsert", u"Вставить", u"запись в указанное место", u"", QStyle::SP_FileDialogNewFolder},
        {u"actDelete", u"Удалить", u"выделенную запись", u"", QStyle::SP_TrashIcon},
    };
    for (const Item &it : editItems) {
        QAction *a = later(makeAction(QStringView(it.name).toString(), QStringView(it.caption).toString(), QStringView(it.title).toString(), QStringView(it.text).toString()));
        a->setIcon(icon(it.icon));
        g->addLarge(a);
    }
    QAction *down = later(makeAction(u"actMoveDown"_s, QString(), u"Перемещение"_s, u"записи на одну позицию ниже"_s));
    down->setIcon(icon(QStyle::SP_ArrowDown));
    g->addSmall(down);
    QAction *up = later(makeAction(u"actMoveUp"_s, QString(), u"Перемещение"_s, u"записи на одну позицию выше"_s));
    up->setIcon(icon(QStyle::SP_ArrowUp));
    g->addSmall(up);
    QAction *show = later(makeAction(u"actShowSearch"_s, u"Показать"_s, u"Показать панель быстрого поиска"_s));
    show->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    g->addSmall(show);
    QAction *sort = later(makeAction(u"actSort"_s, u"Сортировка"_s, u"Сортировка"_s, u"по возрастанию"_s));
    sort->setIcon(icon(QStyle::SP_ToolBarVerticalExtensionButton));
    g->addLarge(sort);

    g = m_ribbon->addGroup(file, u"Блоки"_s);
    auto *filtEdit = new QLineEdit;
    filtEdit->setObjectName(u"FiltEdit"_s);
    filtEdit->setFixedWidth(120);
    filtEdit->setEnabled(false);
    g->addWidget(filtEdit);
    QAction *group = later(makeAction(u"actGroup"_s, u"Группировка"_s,
                                      u"Будет произведена выборка всех записей имеющих данное значение"_s));
    group->setIcon(icon(QStyle::SP_FileDialogListView));
    g->addSmall(group);
    QAction *ungroup = later(makeAction(u"actUngroup"_s, u"Отмена группировки"_s, u"отменить действие групировки"_s));
    ungroup->setIcon(icon(QStyle::SP_DialogResetButton));
    g->addSmall(ungroup);
    QAction *blocks = later(makeAction(u"actBlocks"_s, u"Блоки"_s));
    blocks->setIcon(icon(QStyle::SP_DirIcon));
    g->addLarge(blocks);

    g = m_ribbon->addGroup(file, u"Навигация"_s);
    QAction *last = later(makeAction(u"actLast"_s, u"Переход"_s, u"Переход"_s, u"на последнюю запись"_s));
    last->setIcon(icon(QStyle::SP_MediaSkipForward));
    g->addSmall(last);
    QAction *first = later(makeAction(u"actFirst"_s, u"Переход "_s, u"Переход "_s, u"на первую запись"_s));
    first->setIcon(icon(QStyle::SP_MediaSkipBackward));
    g->addSmall(first);
    QAction *find = later(makeAction(u"actFind"_s, u"Поиск"_s, u"Расширенный"_s, u"поиск"_s));
    find->setIcon(icon(QStyle::SP_FileDialogContentsView));
    g->addLarge(find);

    g = m_ribbon->addGroup(file, u"Импорт"_s, u"Загрузить данные из файла обмена миравела"_s);
    QAction *imp = later(makeAction(u"actImport"_s, u"Импорт Файла обмена"_s, u"Импорт"_s,
                                    u"Добавить из файла обмена Миравела"_s));
    imp->setIcon(icon(QStyle::SP_ArrowRight));
    g->addLarge(imp);

    g = m_ribbon->addGroup(file, u"Открыть базу спецификации"_s);
    QAction *base = later(makeAction(u"actBase"_s, u"Открыть Базу Спец."_s));
    base->setIcon(icon(QStyle::SP_DriveHDIcon));
    g->addLarge(base);

    g = m_ribbon->addGroup(file, u"Инструменты"_s);
    QAction *kat = later(makeAction(u"actCategories"_s, u"Категории"_s));
    kat->setIcon(icon(QStyle::SP_DirOpenIcon));
    g->addLarge(kat);
    QAction *shab = later(makeAction(u"actTemplates"_s, u"Шаблоны"_s));
    shab->setIcon(icon(QStyle::SP_FileDialogStart));
    g->addLarge(shab);

    g = m_ribbon->addGroup(file, u"Стили"_s);
    QAction *styleAct = later(makeAction(u"actStyle"_s, u"Офис 2010 Blue"_s, u"Стили"_s, u"изменение визуального стиля"_s));
    styleAct->setIcon(icon(QStyle::SP_DesktopIcon));
    g->addLarge(styleAct);

    g = m_ribbon->addGroup(file, u"Профиль"_s, u"Профиль пользователя"_s,
                           u"Профиль пользователя, содержит индивидуальные настройки штампа"_s);
    QAction *prof = later(makeAction(u"actProfiles"_s, u"Профили"_s, u"Профиль"_s,
                                     u"Здесь хранятся штампы пользователя, при формировании экспорта, автоматически экспортирует текущий профиль - штамп"_s));
    prof->setIcon(icon(QStyle::SP_FileDialogInfoView));
    g->addLarge(prof);
    auto *profBox = new QWidget;
    auto *pl = new QVBoxLayout(profBox);
    pl->setContentsMargins(0, 0, 0, 0);
    auto *profLabel = new QLabel(u"Активный профиль"_s);
    pl->addWidget(profLabel);
    auto *profName = new QLineEdit;
    profName->setObjectName(u"DBComboBox1"_s);
    profName->setReadOnly(true);
    profName->setFixedWidth(160);
    pl->addWidget(profName);
    pl->addStretch();
    g->addWidget(profBox);
    auto showProfile = [this, profName] {
        const Table &t = *m_dm.CDSShtamp;
        profName->setText(t.isActive() && t.recordCount() > 0 ? t.text(u"NameProf") : QString());
    };
    connect(m_dm.CDSShtamp, &Table::currentChanged, profName, showProfile);
    connect(m_dm.CDSShtamp, &Table::reset, profName, showProfile);
    connect(m_dm.CDSShtamp, &Table::rowChanged, profName, showProfile);

    // tab "Экспорт"
    g = m_ribbon->addGroup(exportTab, u"Экспорт"_s);
    const Item exports[] = {
        {u"a4KnAct", u"А4-книжка", u"Экспорт ", u"в формат DWG А4 - Книжка", QStyle::SP_FileIcon},
        {u"a4AlAct", u"А4-альбом", u"Экспорт", u"в формат DWG А4 - альбом", QStyle::SP_FileIcon},
        {u"a3Act", u"А3 ", u"Экспорт", u"в формат DWG А3", QStyle::SP_FileIcon},
        {u"actPrint", u"Печать", u"Экспорт", u"более чем в десять форматов, печать ", QStyle::SP_DialogSaveButton},
    };
    QList<QAction *> exportActions;
    for (const Item &it : exports) {
        QAction *a = later(makeAction(QStringView(it.name).toString(), QStringView(it.caption).toString(), QStringView(it.title).toString(), QStringView(it.text).toString()));
        a->setIcon(icon(it.icon));
        g->addLarge(a);
        exportActions << a;
    }
    buildSettingsPage();

    // quick-access bar
    QAction *undo = later(makeAction(u"actUndo"_s, u"Отменить"_s, u"отменить действие"_s));
    undo->setIcon(icon(QStyle::SP_ArrowBack));
    m_ribbon->addQuickAccess(undo);
    QAction *redo = later(makeAction(u"actRedo"_s, u"Вернуть"_s));
    redo->setIcon(icon(QStyle::SP_ArrowForward));
    m_ribbon->addQuickAccess(redo);
    QAction *quick = makeAction(u"actQuickSave"_s, u"Сохранение"_s);
    quick->setIcon(icon(QStyle::SP_DialogSaveButton));
    quick->setShortcut(QKeySequence::Save);
    connect(quick, &QAction::triggered, this, &TVedazFr::quickSave);
    m_ribbon->addQuickAccess(quick);
    QAction *exit = makeAction(u"actExit"_s, u"Выход"_s);
    exit->setIcon(icon(QStyle::SP_DialogCloseButton));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    m_ribbon->addQuickAccess(exit);
    m_ribbon->quickAccessMenu()->addAction(later(makeAction(u"actQuickAbove"_s, u"Развернуть "_s)));
    m_ribbon->quickAccessMenu()->addAction(later(makeAction(u"actQuickBelow"_s, u"Свернуть"_s)));

    // application menu
    QMenu *menu = m_ribbon->applicationMenu();
    QAction *newAct = makeAction(u"actNew"_s, u"&Новый"_s);
    newAct->setIcon(icon(QStyle::SP_FileIcon));
    connect(newAct, &QAction::triggered, this, &TVedazFr::newDocument);
    QAction *openAct = makeAction(u"actOpen"_s, u"&Открыть"_s);
    openAct->setIcon(icon(QStyle::SP_DialogOpenButton));
    openAct->setShortcut(QKeySequence::Open);
    connect(openAct, &QAction::triggered, this, &TVedazFr::openDocument);
    QAction *saveAct = makeAction(u"actSave"_s, u"&Сохранить"_s);
    saveAct->setIcon(icon(QStyle::SP_DialogSaveButton));
    connect(saveAct, &QAction::triggered, this, &TVedazFr::quickSave);
    QAction *saveAsAct = makeAction(u"actSaveAs"_s, u"&Сохранить как"_s);
    saveAsAct->setIcon(icon(QStyle::SP_DialogSaveButton));
    connect(saveAsAct, &QAction::triggered, this, &TVedazFr::saveAs);
    menu->addAction(newAct);
    menu->addAction(openAct);
    menu->addAction(saveAct);
    menu->addAction(saveAsAct);
    menu->addSeparator();
    menu->addAction(later(makeAction(u"actImportMenu"_s, u"Импорт файла обмена"_s)));
    menu->addAction(later(makeAction(u"actBaseMenu"_s, u"База спецификации"_s)));
    QMenu *exportMenu = menu->addMenu(u"Экспорт"_s);
    exportMenu->setObjectName(u"ExportMenu"_s);
    exportMenu->setTitle(u"Экспорт"_s);
    exportMenu->menuAction()->setObjectName(u"actExportMenu"_s);
    auto *exportHeader = exportMenu->addSection(u"Экспорт "_s);
    Q_UNUSED(exportHeader);
    for (QAction *a : std::as_const(exportActions))
        exportMenu->addAction(a);
    menu->addSeparator();
    QAction *exitMenu = makeAction(u"actExitMenu"_s, u"Выход"_s);
    exitMenu->setIcon(icon(QStyle::SP_DialogCloseButton));
    connect(exitMenu, &QAction::triggered, this, &QWidget::close);
    menu->addAction(exitMenu);
    menu->addSeparator();
}

void TVedazFr::buildSettingsPage()
{
    auto field = [this](const QString &name) {
        auto *s = new QSpinBox;
        s->setObjectName(name);
        s->setRange(0, 999);
        s->setEnabled(false);
        s->setFixedWidth(64);
        m_settingsFields << s;
        return s;
    };
    auto label = [](const QString &text) {
        auto *l = new QLabel(text);
        l->setStyleSheet(u"color: #0000ff;"_s);
        return l;
    };
    auto box = [](QWidget *a, QWidget *b, QWidget *c, QWidget *d) {
        auto *w = new QWidget;
        auto *l = new QGridLayout(w);
        l->setContentsMargins(2, 0, 2, 0);
        l->setVerticalSpacing(2);
        l->addWidget(a, 0, 0);
        l->addWidget(b, 0, 1);
        l->addWidget(c, 1, 0);
        l->addWidget(d, 1, 1);
        return w;
    };
    RibbonGroup *g = m_ribbon->addGroup(SettingsTab, u"Количество символов в одной строке"_s, u"Количество символов"_s,
                                        u"в одной строке,  выводимой на печать"_s);
    g->addWidget(box(label(u"ACAD (графа Наименование)"_s), field(u"EdKolStrACAD"_s),
                     label(u"MS Word (графа Наименование)"_s), field(u"EdKolStrWord"_s)));
    const QString visual = u"Установка этих параметров позволяет визуально контролировать размешение строк спецификации на листах., т.е. программа будет красить каждый лист цветом.Кол. строк на первом листе для MS Word=23 для AutoCAD(A3)= 24  Кол.строк на послед. листах для MS Word=28 для AutoCAD(A3)= 32"_s;
    g = m_ribbon->addGroup(SettingsTab, u"Настройка визуальных параметров"_s, visual, visual);
    g->addWidget(box(label(u"Количество строк на первом листе (только для окрашивания)"_s), field(u"EdKol1List"_s),
                     label(u"Количество строк на последующих листах (только для окрашивания)"_s),
                     field(u"EdKol2List"_s)));
    g = m_ribbon->addGroup(SettingsTab, u"Настройка цвета четных, нечетных листов"_s, u"Настройка"_s,
                           u"Настройка цвета четных, и нечетных листов спецификации"_s);
    auto *even = label(u"Четные"_s);
    auto *odd = label(u"Нечетные"_s);
    auto *c1 = new QLabel;
    c1->setObjectName(u"ColorSelector1"_s);
    auto *c2 = new QLabel;
    c2->setObjectName(u"ColorSelector2"_s);
    for (QLabel *c : {c1, c2})
        c->setFixedSize(48, 20);
    g->addWidget(box(even, odd, c1, c2));
}

void TVedazFr::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"StatusBar1"_s);
    const QString texts[4] = {u"Запись №  "_s, u"Всего записей:  "_s, u"Изменений"_s, QString()};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(texts[i], bar);
        m_panels[i]->setObjectName(u"StatusPanel%1"_s.arg(i));
        m_panels[i]->setMinimumWidth(i == 3 ? 70 : 150);
        if (i == 3) {
            m_panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            bar->addPermanentWidget(m_panels[i]);
        } else {
            bar->addWidget(m_panels[i]);
        }
    }
    auto *clock = new QTimer(this);
    auto tick = [this] { m_panels[3]->setText(QTime::currentTime().toString(u"hh:mm:ss"_s)); };
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
    tick();
}

QString TVedazFr::statusText(int panel) const
{
    return m_panels[panel]->text();
}

void TVedazFr::refreshStatus()
{
    const Table &t = *m_dm.CDSVedaz;
    if (!t.isActive())
        return;
    m_panels[0]->setText(u"Запись № "_s + QString::number(t.recNo()));
    m_panels[1]->setText(u"Всего записей:"_s + QString::number(t.recordCount()));
    m_panels[2]->setText(u"Изменений:"_s + QString::number(t.changeCount()));
}

QVariant TVedazFr::rowBrush(int row) const
{
    const VedazSettings &s = m_doc.settings;
    return fromBgr(row + 1 <= s.ColStr1 ? s.ColorRGB12 : s.ColorRGB11);
}

void TVedazFr::Shapka()
{
    // the captions are the grid model's header; centred by the grid
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
}

void TVedazFr::runCreationSteps()
{
    // 1: the user data folder (computing the per-user folder creates it)
    if (!m_prompter.run(this, [this] { m_folders.userDataFolder(); }))
        return;
    Shapka();
    m_doc.FilName = VedazDocument::DefaultFilName;
    m_prompter.run(this, [this] { DBGrid1->restoreWidths(m_store); });
    // 4: a failed lookup leaves the profile table closed; the steps after it
    // do not depend on it, so they still run and the rows keep their colours.
    m_prompter.run(this, [this] { Profiles::open(*m_dm.CDSShtamp, m_folders); });
    const bool ok = m_prompter.run(this, [this] {
        m_doc.LoadColor();
        const VedazSettings &s = m_doc.settings;
        const int values[4] = {s.ColStrACAD.toInt(), s.ColStrWORD.toInt(), s.ColStr1, s.ColStr2};
        const QString names[4] = {Registry::KolStrACAD, Registry::KolStrWord, Registry::Kol1List, Registry::Kol2List};
        for (int i = 0; i < 4; ++i)
            m_settingsFields[i]->setValue(m_store.readInteger(Registry::ProgramKey, names[i], values[i]));
        auto swatch = [this](const QString &name, const QString &value, qint32 fallback) {
            const quint32 c = quint32(m_store.readInteger(Registry::ProgramKey, value, fallback));
            findChild<QLabel *>(name)->setStyleSheet(u"background: %1; border: 1px solid #666;"_s.arg(fromBgr(c).name()));
        };
        swatch(u"ColorSelector1"_s, Registry::Color1, 255);
        swatch(u"ColorSelector2"_s, Registry::Color2, 210);
    });
    if (!ok)
        return;
    m_prompter.run(this, [this] { m_StyleFrm = m_store.readInteger(Registry::ProgramKey, Registry::StyleFrm, 11); });
}

void TVedazFr::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
    resize(screen.width() - 200, 647);
    move(300, 263);
}

bool TVedazFr::closeQuestionSave()
{
    m_doc.ReadPath_speh();
    FileDialogRequest r;
    r.title = u"Сохранить Файл спецификации..."_s;
    r.fileName = m_doc.FilName;
    r.filters = kSpecFilters;
    r.defaultSuffix = u"xml"_s;
    r.directory = m_store.readString(Registry::ProgramKey, Registry::Path_BaseUser).value_or(m_saveDialogDir);
    const QString path = m_prompter.saveFileName(this, r);
    if (path.isEmpty())
        return false;
    m_doc.closeQuestionSave(path);
    return true;
}

bool TVedazFr::keepUnboundLines()
{
    if (!m_doc.wouldLoseLines())
        return true;
    bool go = false;
    m_prompter.run(this, [this, &go] {
        switch (m_prompter.question(this, u"Закрытие базы..."_s, m_doc.closeQuestionText())) {
        case Prompter::Answer::Yes:
            go = closeQuestionSave();
            break;
        case Prompter::Answer::No:
            go = true;
            break;
        default:
            break;
        }
    });
    return go;
}

void TVedazFr::newDocument()
{
    if (!keepUnboundLines())
        return;
    m_prompter.run(this, [this] { m_doc.newDocument(); });
}

void TVedazFr::openDocument()
{
    if (!keepUnboundLines())
        return;
    m_prompter.run(this, [this] {
        const QString folder = m_folders.objectsFolder();
        FileDialogRequest r;
        r.title = u"Открыть Файл спецификации..."_s;
        r.fileName = m_doc.FilName;
        r.filters = kSpecFilters;
        m_doc.LoadPath_speh();
        r.directory = folder;
        const QString path = m_prompter.openFileName(this, r);
        if (path.isEmpty())
            return;
        m_doc.open(path, folder);
    });
}

void TVedazFr::saveAs()
{
    m_prompter.run(this, [this] {
        const QString folder = m_folders.objectsFolder();
        FileDialogRequest r;
        r.title = u"Сохранить Файл спецификации..."_s;
        r.fileName = m_doc.FilName;
        r.filters = kSpecFilters;
        r.defaultSuffix = u"xml"_s;
        r.directory = folder;
        m_saveDialogDir = folder;
        const QString path = m_prompter.saveFileName(this, r);
        if (path.isEmpty())
            return;
        m_doc.saveAs(path);
        refreshStatus();
    });
}

void TVedazFr::quickSave()
{
    const bool ok = m_prompter.run(this, [this] {
        if (m_ribbon->currentTab() == FileTab)
            m_doc.quickSave();
        refreshStatus();
    });
    if (ok)
        Notification::show(this, Notification::savedHtml(), 3000);
}

void TVedazFr::closeEvent(QCloseEvent *event)
{
    Table &t = *m_dm.CDSVedaz;
    if (!m_prompter.run(this, [&t] {
            if (t.isActive())
                t.checkBrowseMode();
        })) {
        event->ignore();
        return;
    }
    if (!m_doc.hasUnsavedChanges()) {
        event->accept();
        return;
    }
    bool close = false;
    m_prompter.run(this, [this, &close] {
        switch (m_prompter.question(this, u"Закрытие базы..."_s, m_doc.closeQuestionText())) {
        case Prompter::Answer::Yes:
            // a cancelled save dialog keeps the window and the lines
            close = closeQuestionSave();
            break;
        case Prompter::Answer::No:
            m_doc.discardChanges();
            close = true;
            break;
        default:
            break;
        }
    });
    if (close)
        event->accept();
    else
        event->ignore();
}
