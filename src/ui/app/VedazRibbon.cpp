#include "unVedaz.h"

#include "data/unDm.h"
#include "shell/Registry.h"
#include "shell/Styles.h"
#include "widgets/ColorSelector.h"
#include "widgets/Prompter.h"
#include "widgets/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The ribbon, the application menu and the quick-access bar of the main
// window, laid out as the user sees them. Commands are connected elsewhere;
// a control whose command does not exist yet stays disabled.

void TVedazFr::buildRibbon()
{
    QStyle *st = style();
    auto icon = [st](QStyle::StandardPixmap p) { return st->standardIcon(p); };
    // enabled when its command is connected
    auto unwired = [](QAction *a) { a->setEnabled(false); return a; };

    const int file = m_ribbon->addTab(u"Файл"_s);
    const int exportTab = m_ribbon->addTab(u"Экспорт"_s);
    const int settings = m_ribbon->addTab(u"Настройка"_s);
    Q_UNUSED(settings);

    RibbonGroup *g = m_ribbon->addGroup(file, u"Буфер"_s, u"Функции буфера обмена"_s,
                                        u"Функции копирования, вырезания и вставки ... "_s);
    QAction *paste = unwired(makeAction(u"actPaste"_s, u"Вставить"_s, u"из буфера обмена"_s));
    paste->setIcon(icon(QStyle::SP_DialogApplyButton));
    g->addLarge(paste);
    g->addSmall(unwired(makeAction(u"actCut"_s, u"Вырезать"_s)))->defaultAction()->setIcon(icon(QStyle::SP_DialogDiscardButton));
    g->addSmall(unwired(makeAction(u"actCopy"_s, u"Копировать"_s)))->defaultAction()->setIcon(icon(QStyle::SP_FileDialogContentsView));

    g = m_ribbon->addGroup(file, u"Редактирование"_s, u"Кнопки и инструменты для редактирования"_s);
    struct Item { const char16_t *name, *caption, *title, *text; QStyle::StandardPixmap icon; };
    const Item editItems[] = {
        {u"actAdd", u"Добавить", u"запись в конец базы", u"", QStyle::SP_FileIcon},
        {u"actInsert", u"Вставить", u"запись в указанное место", u"", QStyle::SP_FileDialogNewFolder},
        {u"actDelete", u"Удалить", u"выделенную запись", u"", QStyle::SP_TrashIcon},
    };
    for (const Item &it : editItems) {
        QAction *a = unwired(makeAction(QStringView(it.name).toString(), QStringView(it.caption).toString(), QStringView(it.title).toString(), QStringView(it.text).toString()));
        a->setIcon(icon(it.icon));
        g->addLarge(a);
    }
    QAction *down = unwired(makeAction(u"actMoveDown"_s, QString(), u"Перемещение"_s, u"записи на одну позицию ниже"_s));
    down->setIcon(icon(QStyle::SP_ArrowDown));
    g->addSmall(down);
    QAction *up = unwired(makeAction(u"actMoveUp"_s, QString(), u"Перемещение"_s, u"записи на одну позицию выше"_s));
    up->setIcon(icon(QStyle::SP_ArrowUp));
    g->addSmall(up);
    QAction *show = unwired(makeAction(u"actShowSearch"_s, u"Показать"_s, u"Показать панель быстрого поиска"_s));
    show->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    g->addSmall(show);
    QAction *sort = unwired(makeAction(u"actSort"_s, u"Сортировка"_s, u"Сортировка"_s, u"по возрастанию"_s));
    sort->setIcon(icon(QStyle::SP_ToolBarVerticalExtensionButton));
    m_sortButton = g->addLarge(sort);

    g = m_ribbon->addGroup(file, u"Блоки"_s);
    auto *filtEdit = new QLineEdit;
    filtEdit->setObjectName(u"FiltEdit"_s);
    filtEdit->setFixedWidth(120);
    filtEdit->setEnabled(false);
    g->addWidget(filtEdit);
    QAction *group = unwired(makeAction(u"actGroup"_s, u"Группировка"_s,
                                      u"Будет произведена выборка всех записей имеющих данное значение"_s));
    group->setIcon(icon(QStyle::SP_FileDialogListView));
    g->addSmall(group);
    QAction *ungroup = unwired(makeAction(u"actUngroup"_s, u"Отмена группировки"_s, u"отменить действие групировки"_s));
    ungroup->setIcon(icon(QStyle::SP_DialogResetButton));
    g->addSmall(ungroup);
    QAction *blocks = unwired(makeAction(u"actBlocks"_s, u"Блоки"_s));
    blocks->setIcon(icon(QStyle::SP_DirIcon));
    g->addLarge(blocks);

    g = m_ribbon->addGroup(file, u"Навигация"_s);
    QAction *last = unwired(makeAction(u"actLast"_s, u"Переход"_s, u"Переход"_s, u"на последнюю запись"_s));
    last->setIcon(icon(QStyle::SP_MediaSkipForward));
    g->addSmall(last);
    QAction *first = unwired(makeAction(u"actFirst"_s, u"Переход "_s, u"Переход "_s, u"на первую запись"_s));
    first->setIcon(icon(QStyle::SP_MediaSkipBackward));
    g->addSmall(first);
    QAction *find = unwired(makeAction(u"actFind"_s, u"Поиск"_s, u"Расширенный"_s, u"поиск"_s));
    find->setIcon(icon(QStyle::SP_FileDialogContentsView));
    g->addLarge(find);

    g = m_ribbon->addGroup(file, u"Импорт"_s, u"Загрузить данные из файла обмена миравела"_s);
    QAction *imp = unwired(makeAction(u"actImport"_s, u"Импорт Файла обмена"_s, u"Импорт"_s,
                                    u"Добавить из файла обмена Миравела"_s));
    imp->setIcon(icon(QStyle::SP_ArrowRight));
    g->addLarge(imp);

    g = m_ribbon->addGroup(file, u"Открыть базу спецификации"_s);
    QAction *base = unwired(makeAction(u"actBase"_s, u"Открыть Базу Спец."_s));
    base->setIcon(icon(QStyle::SP_DriveHDIcon));
    g->addLarge(base);

    g = m_ribbon->addGroup(file, u"Инструменты"_s);
    QAction *kat = unwired(makeAction(u"actCategories"_s, u"Категории"_s));
    kat->setIcon(icon(QStyle::SP_DirOpenIcon));
    g->addLarge(kat);
    QAction *shab = unwired(makeAction(u"actTemplates"_s, u"Шаблоны"_s));
    shab->setIcon(icon(QStyle::SP_FileDialogStart));
    g->addLarge(shab);

    g = m_ribbon->addGroup(file, u"Стили"_s);
    QAction *styleAct = makeAction(u"actStyle"_s, Styles::DesignedCaption, u"Стили"_s, u"изменение визуального стиля"_s);
    styleAct->setIcon(icon(QStyle::SP_DesktopIcon));
    m_styleButton = g->addLarge(styleAct);
    auto *styleMenu = new QMenu(m_styleButton);
    styleMenu->setObjectName(u"StyleMenu"_s);
    for (int n : Styles::menuOrder()) {
        QAction *a = styleMenu->addAction(Styles::look(n).name);
        a->setObjectName(u"actStyle%1"_s.arg(n));
        connect(a, &QAction::triggered, this, [this, n] { chooseStyle(n); });
    }
    m_styleButton->setMenu(styleMenu);
    m_styleButton->setPopupMode(QToolButton::InstantPopup);

    g = m_ribbon->addGroup(file, u"Профиль"_s, u"Профиль пользователя"_s,
                           u"Профиль пользователя, содержит индивидуальные настройки штампа"_s);
    QAction *prof = (makeAction(u"actProfiles"_s, u"Профили"_s, u"Профиль"_s,
                                     u"Здесь хранятся штампы пользователя, при формировании экспорта, автоматически экспортирует текущий профиль - штамп"_s));
    prof->setIcon(icon(QStyle::SP_FileDialogInfoView));
    g->addLarge(prof);
    connect(prof, &QAction::triggered, this, &TVedazFr::openProfiles);
    prof->setEnabled(true);
    auto *profBox = new QWidget;
    auto *pl = new QVBoxLayout(profBox);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new QLabel(u"Активный профиль"_s));
    DBComboBox1 = new QComboBox;
    DBComboBox1->setObjectName(u"DBComboBox1"_s);
    DBComboBox1->setEditable(true);
    DBComboBox1->setFixedWidth(170);
    DBComboBox1->lineEdit()->setMaxLength(50);
    pl->addWidget(DBComboBox1);
    pl->addStretch();
    g->addWidget(profBox);
    // the current profile's name, shown and edited in place
    auto showProfile = [this] {
        const Table &t = *m_dm.CDSShtamp;
        const QString name = t.isActive() && !t.isEmpty() ? t.text(u"NameProf") : QString();
        if (DBComboBox1->currentText() != name)
            DBComboBox1->setEditText(name);
        DBComboBox1->setEnabled(t.isActive() && !t.isEmpty());
    };
    connect(m_dm.CDSShtamp, &Table::currentChanged, DBComboBox1, showProfile);
    connect(m_dm.CDSShtamp, &Table::reset, DBComboBox1, showProfile);
    connect(m_dm.CDSShtamp, &Table::rowChanged, DBComboBox1, showProfile);
    connect(DBComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_prompter.run(this, [this, &text] {
            m_dm.CDSShtamp->edit();
            m_dm.CDSShtamp->setValue(u"NameProf", text);
        });
    });
    showProfile();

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
        QAction *a = unwired(makeAction(QStringView(it.name).toString(), QStringView(it.caption).toString(), QStringView(it.title).toString(), QStringView(it.text).toString()));
        a->setIcon(icon(it.icon));
        g->addLarge(a);
        exportActions << a;
    }
    buildSettingsPage();

    // quick-access bar
    QAction *undo = unwired(makeAction(u"actUndo"_s, u"Отменить"_s, u"отменить действие"_s));
    undo->setIcon(icon(QStyle::SP_ArrowBack));
    m_ribbon->addQuickAccess(undo);
    QAction *redo = unwired(makeAction(u"actRedo"_s, u"Вернуть"_s));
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
    QAction *above = makeAction(u"actQuickAbove"_s, u"Развернуть "_s);
    connect(above, &QAction::triggered, this, [this] { m_ribbon->setQuickAccessBelow(false); });
    m_ribbon->quickAccessMenu()->addAction(above);
    QAction *below = makeAction(u"actQuickBelow"_s, u"Свернуть"_s);
    connect(below, &QAction::triggered, this, [this] { m_ribbon->setQuickAccessBelow(true); });
    m_ribbon->quickAccessMenu()->addAction(below);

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
    menu->addAction(unwired(makeAction(u"actImportMenu"_s, u"Импорт файла обмена"_s)));
    menu->addAction(unwired(makeAction(u"actBaseMenu"_s, u"База спецификации"_s)));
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
        s->setRange(0, 9999);
        s->setFixedWidth(64);
        m_settingsFields << s;
        return s;
    };
    auto label = [](const QString &text, bool centred) {
        auto *l = new QLabel(text);
        l->setStyleSheet(u"color: #0000ff;"_s);
        if (centred)
            l->setAlignment(Qt::AlignCenter);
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
    // the fields in the order the page's values are read and stored
    QSpinBox *acad = field(u"EdKolStrACAD"_s);
    QSpinBox *word = field(u"EdKolStrWord"_s);
    QSpinBox *first = field(u"EdKol1List"_s);
    QSpinBox *next = field(u"EdKol2List"_s);
    g->addWidget(box(label(u"ACAD (графа Наименование)"_s, true), acad, label(u"MS Word (графа Наименование)"_s, true),
                     word));
    const QString visual = u"Установка этих параметров позволяет визуально контролировать размешение строк спецификации на листах., т.е. программа будет красить каждый лист цветом.Кол. строк на первом листе для MS Word=23 для AutoCAD(A3)= 24  Кол.строк на послед. листах для MS Word=28 для AutoCAD(A3)= 32"_s;
    g = m_ribbon->addGroup(SettingsTab, u"Настройка визуальных параметров"_s, visual, visual);
    g->addWidget(box(label(u"Количество строк на первом листе (только для окрашивания)"_s, false), first,
                     label(u"Количество строк на последующих листах (только для окрашивания)"_s, false), next));
    g = m_ribbon->addGroup(SettingsTab, u"Настройка цвета четных, нечетных листов"_s, u"Настройка"_s,
                           u"Настройка цвета четных, и нечетных листов спецификации"_s);
    m_color1 = new ColorSelector(m_prompter);
    m_color1->setObjectName(u"ColorSelector1"_s);
    Ribbon::setHint(m_color1, u"Цвет НЕ четных листов (1,3,5..)"_s);
    m_color2 = new ColorSelector(m_prompter);
    m_color2->setObjectName(u"ColorSelector2"_s);
    Ribbon::setHint(m_color2, u"Цвет четных листов (2,4,6..)"_s);
    g->addWidget(box(label(u"Четные"_s, true), label(u"Нечетные"_s, true), m_color1, m_color2));
    for (ColorSelector *c : {m_color1, m_color2})
        connect(c, &ColorSelector::colorChosen, this, &TVedazFr::colorChosen);
}
