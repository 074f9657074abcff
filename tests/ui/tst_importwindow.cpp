/*
 * Qt Test cases for the import window opened from the base window. They cover its layout, reading
 * CSV, spreadsheet, specification and exchange files into the CDSImp table, and marking lines and
 * importing them into CDSBase. A further test imports from the main window, which appends lines to
 * the document instead. init copies the installed base into the temporary folder as the user's own
 * base, points the user base path there, starts the application and opens the base window that
 * openImport uses. Each file is chosen by queuing its name on the prompter before the action; an
 * empty name plays a cancelled dialog.
 */
#include "AppFixture.h"
#include "ExchangeFixture.h"
#include "FileBytes.h"
#include "ui/base/Un_Base.h"
#include "core/data/Cp1251.h"
#include "core/data/Schemas.h"
#include "ui/import/ImpUn.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QHeaderView>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

class TstImportWindow : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void closeAndReopen();
    void importTwiceDoublesTheBase();
    void specificationFileStaysUnchanged();
    void unreadableFile();
    void batchIsOneChangeForTheGrid_data();
    void batchIsOneChangeForTheGrid();
    void mainWindowImport_data();
    void mainWindowImport();
    void spreadsheets_data();
    void spreadsheets();

private:
    // Triggers Import in the base window and returns the import window found among its children,
    // or null if there is none.
    TImpFrm *openImport();
    // Returns the written path. A failed open or short write stops the whole run through qFatal.
    QString writeFile(const QString &name, const QByteArray &bytes);
    // Lists the Name field row by row through valueAt.
    QStringList names(Table &t) const;
    Table &imp() const { return *m_app->dm().CDSImp; }
    Table &base() const { return *m_app->dm().CDSBase; }
    void trigger(TImpFrm *f, const QString &action) { f->findChild<QAction *>(action)->trigger(); }
    // Set in init and cleared in cleanup.
    TUn_BaseFrm *m_base = nullptr;
};

void TstImportWindow::init()
{
    setUp();
    // the dialogs start in the user data folder, which holds the user's own
    // base, so that what is imported is written back there
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, m_dir->path() + u'/');
    const QString own = m_dir->filePath(u"ranveko_vedaz_baza.xml"_s);
    QVERIFY(QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/ranveko_vedaz_baza.xml"), own));
    // Makes the copy owner-writable, since QFile::copy carries over the installed file's
    // permissions, and imports are written back to this file.
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner);
    start();
    w->action(u"actBase"_s)->trigger();
    m_base = w->findChild<TUn_BaseFrm *>();
    QVERIFY(m_base);
}

void TstImportWindow::cleanup()
{
    m_base = nullptr;
    tearDown();
}

TImpFrm *TstImportWindow::openImport()
{
    m_base->action(u"actImport"_s)->trigger();
    return m_base->findChild<TImpFrm *>();
}

QString TstImportWindow::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

QStringList TstImportWindow::names(Table &t) const
{
    QStringList out;
    const int f = t.field(u"Name");
    for (int row = 0; row < t.recordCount(); ++row)
        out << t.valueAt(row, f).toString();
    return out;
}

void TstImportWindow::layout()
{
    TImpFrm *f = openImport();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), u"Импорт"_s);
    QCOMPARE(f->windowModality(), Qt::ApplicationModal);
    QVERIFY(f->testAttribute(Qt::WA_DeleteOnClose));
    const QStringList actions{u"actImport"_s,   u"actSpec"_s,      u"actExchange"_s, u"actCsv"_s,
                              u"actMarkAll"_s,  u"actUnmarkAll"_s, u"actClose"_s};
    const QStringList captions{u"Импортировать"_s, u"Cпецификацию"_s,       u"Файл обмена Миравела"_s, u"CSV"_s,
                               u"Отметить ВСЕ"_s,  u"Снять метку со ВСЕХ"_s, u"Закрыть"_s};
    for (int i = 0; i < actions.size(); ++i)
        QCOMPARE(f->findChild<QAction *>(actions[i])->text(), captions[i]);
    QCOMPARE(f->findChild<QAction *>(u"actExchange"_s)->statusTip(),
             u"Открыть файл обмена ПС \"МИРАВЕЛ\" (*.obm)"_s);

    DataGrid *g = f->grid();
    // Nine columns: column 0 is the mark column with a blank header, and column 8 holds notes.
    // Widths are kept under the GridImport key.
    QCOMPARE(g->horizontalHeader()->height(), 66);
    QCOMPARE(g->model()->columnCount(), 9);
    QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), u" "_s);
    QCOMPARE(g->model()->headerData(8, Qt::Horizontal).toString(), u"Примечания"_s);
    QCOMPARE(g->widthsKey(), u"GridImport"_s);
    QCOMPARE(g->columnWidth(2), 195);
    QCOMPARE(f->statusText(0), u"Запись №  "_s);
    QCOMPARE(f->statusText(1), u"Всего записей:  "_s);

    // the mark column does not sort; a text column does
    writeFile(u"b.csv"_s, "b;;;;;;;;\na;;;;;;;;\n");
    m_prompter->fileNames.enqueue(m_dir->filePath(u"b.csv"_s));
    trigger(f, u"actCsv"_s);
    g->sortByColumn(0);
    QCOMPARE(names(imp()), (QStringList{u"b"_s, u"a"_s}));
    g->sortByColumn(1);
    QCOMPARE(names(imp()), (QStringList{u"a"_s, u"b"_s}));
    // Clears the sort that the grid set on the table.
    imp().setSortField(QString());
}

// The grid is empty after a reopening; the next read brings the old lines back.
void TstImportWindow::closeAndReopen()
{
    // The first file is Cp1251-encoded with two lines; the second is plain ASCII with one.
    const QString first = writeFile(u"first.csv"_s, Cp1251::encode(u"Кран;Ду15;;Завод;шт;2;12,5;прим;\nВентиль;\n"_s));
    const QString second = writeFile(u"second.csv"_s, "third;\n");
    TImpFrm *f = openImport();
    m_prompter->fileNames.enqueue(first);
    trigger(f, u"actCsv"_s);
    const auto &req = m_prompter->shown.last().request;
    QCOMPARE(req.title, u"Файлы для импорта"_s);
    // The dialog starts in the user folder, trailing slash included, with no preset file name.
    QCOMPARE(req.directory, m_dir->path() + u'/');
    QVERIFY(req.fileName.isEmpty());
    QCOMPARE(req.filters.first(), u"Файлы CSV (разделитель \";\" ) (*.csv)"_s);
    QCOMPARE(f->grid()->model()->rowCount(), 2);
    // With rows the count follows the colon directly, unlike the two blanks shown when empty.
    QCOMPARE(f->statusText(1), u"Всего записей:2"_s);

    // This width must come back after the window is reopened.
    f->grid()->setColumnWidth(2, 250);
    QPointer<TImpFrm> gone = f;
    trigger(f, u"actClose"_s);
    // WA_DeleteOnClose deletes the window through deleteLater, so the pointer turns null only
    // after events run, hence QTRY_VERIFY.
    QTRY_VERIFY(gone.isNull());
    // Closing the window deactivates the import table, and a cancelled dialog leaves it inactive.
    QVERIFY(!imp().isActive());

    f = openImport();
    QCOMPARE(f->grid()->model()->rowCount(), 0);
    QCOMPARE(f->grid()->columnWidth(2), 250);
    m_prompter->fileNames.enqueue(QString()); // a cancelled dialog opens nothing
    trigger(f, u"actCsv"_s);
    QVERIFY(!imp().isActive());
    m_prompter->fileNames.enqueue(second);
    trigger(f, u"actCsv"_s);
    // Worked example: 2 old lines plus 1 new gives 3 rows, the new one appended last.
    QCOMPARE(names(imp()), (QStringList{u"Кран"_s, u"Вентиль"_s, u"third"_s}));
    QCOMPARE(f->grid()->model()->rowCount(), 3);
    // the next specification dialog has its own filter again
    m_prompter->fileNames.enqueue(QString());
    trigger(f, u"actSpec"_s);
    QCOMPARE(m_prompter->shown.last().request.filters.first(), u"Файлы спецификации (*.sxml)"_s);
    f->close();
}

void TstImportWindow::importTwiceDoublesTheBase()
{
    // Two lines with unit masses 1.5 and 2.0; the other fields are left empty.
    const QString obm = writeFile(u"list.obm"_s, ExchangeFixture::exchangeFile(
                                                     {{"one", {}, {}, {}, {}, 1.5f, {}, {}},
                                                      {"two", {}, {}, {}, {}, 2.0f, {}, {}}}));
    const int before = base().recordCount();
    TImpFrm *f = openImport();
    m_prompter->fileNames.enqueue(obm);
    trigger(f, u"actExchange"_s);
    QCOMPARE(m_prompter->shown.last().request.filters.first(), u"Файлы обмена (*.obm)"_s);
    trigger(f, u"actImport"_s); // nothing marked yet
    QCOMPARE(base().recordCount(), before);
    trigger(f, u"actMarkAll"_s);
    trigger(f, u"actImport"_s);
    trigger(f, u"actImport"_s);
    // Each import appends every marked line again: 2 + 2 = before + 4.
    QCOMPARE(base().recordCount(), before + 4);
    QCOMPARE(names(base()).mid(before), (QStringList{u"one"_s, u"two"_s, u"one"_s, u"two"_s}));
    base().last();
    // The last record is the second "two" line, whose mass 2.0 reads as "2". Its category stays
    // null.
    QCOMPARE(base().text(u"MassaEd"), u"2"_s);
    QVERIFY(base().value(u"Kategoria").isNull());
    trigger(f, u"actUnmarkAll"_s);
    trigger(f, u"actImport"_s);
    // With nothing marked, import adds nothing.
    QCOMPARE(base().recordCount(), before + 4);
    QVERIFY(m_prompter->errors().isEmpty());
    f->close();
}

void TstImportWindow::specificationFileStaysUnchanged()
{
    // A two-line specification in the vedaz schema is saved and its bytes and modification time
    // recorded. Reading it and marking all lines must change neither.
    Table spec(u"spec"_s);
    spec.setFields(Schemas::vedaz());
    spec.createDataSet();
    for (const QString &n : {u"первая"_s, u"вторая"_s}) {
        spec.append();
        spec.setValue(u"Name", n);
        spec.post();
    }
    const QString path = m_dir->filePath(u"object.sxml"_s);
    spec.saveMerged(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QDateTime stamp = QFileInfo(path).lastModified();

    TImpFrm *f = openImport();
    m_prompter->fileNames.enqueue(path);
    trigger(f, u"actSpec"_s);
    QCOMPARE(names(imp()), (QStringList{u"первая"_s, u"вторая"_s}));
    trigger(f, u"actMarkAll"_s);
    f->close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), stamp);
}

void TstImportWindow::unreadableFile()
{
    TImpFrm *f = openImport();
    const QString missing = m_dir->filePath(u"missing.csv"_s);
    m_prompter->fileNames.enqueue(missing);
    trigger(f, u"actCsv"_s);
    // The error names the missing path, and the import table is still active after the failure.
    QCOMPARE(m_prompter->errors(), QStringList{u"Cannot open file \"%1\". No such file or directory"_s.arg(missing)});
    QVERIFY(imp().isActive());
    // A truncated data packet adds a second error, and the window stays open.
    const QString bad = writeFile(u"bad.sxml"_s, "<DATAPACKET");
    m_prompter->fileNames.enqueue(bad);
    trigger(f, u"actSpec"_s);
    QCOMPARE(m_prompter->errors().size(), 2);
    QVERIFY(f->isVisible());
    f->close();
}

void TstImportWindow::batchIsOneChangeForTheGrid_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Отметить ВСЕ") << u"actMarkAll"_s;
    QTest::newRow("Импортировать") << u"actImport"_s;
}

// Marking every line, or importing them, reaches the grid it changes as one
// change.
void TstImportWindow::batchIsOneChangeForTheGrid()
{
    QFETCH(QString, action);
    const QString obm = writeFile(u"list.obm"_s, ExchangeFixture::exchangeFile(
                                                     {{"one", {}, {}, {}, {}, 1.5f, {}, {}},
                                                      {"two", {}, {}, {}, {}, 2.0f, {}, {}},
                                                      {"three", {}, {}, {}, {}, 2.5f, {}, {}}}));
    TImpFrm *f = openImport();
    m_prompter->fileNames.enqueue(obm);
    trigger(f, u"actExchange"_s);
    // Import only takes marked lines, so all three are marked first.
    if (action == u"actImport")
        trigger(f, u"actMarkAll"_s);
    // Import changes the base window's grid and marking changes the import window's grid, so the
    // watched model follows the action.
    Announced announced(action == u"actImport" ? m_base->grid()->model() : f->grid()->model());
    const int before = base().recordCount();
    trigger(f, action);
    QVERIFY2(announced.once(), qPrintable(announced.counts()));
    // Importing the three marked lines adds 3 base records; marking adds none.
    QCOMPARE(base().recordCount(), before + (action == u"actImport" ? 3 : 0));
    f->close();
}

void TstImportWindow::mainWindowImport_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("ribbon") << u"actImport"_s;
    QTest::newRow("application menu") << u"actImportMenu"_s;
}

void TstImportWindow::mainWindowImport()
{
    QFETCH(QString, action);
    // The base window is closed so that the main window's command does the import into the
    // document.
    m_base->close();
    const QString obm = writeFile(u"list.obm"_s, ExchangeFixture::exchangeFile(
                                                     {{"one", {}, {}, {}, {}, 12.5f, {}, {}},
                                                      {"two", {}, {}, {}, {}, 0.625f, {}, {}},
                                                      {"three", {}, {}, {}, {}, 0.004f, {}, {}}}));
    addLines({u"a"_s, u"b"_s});
    doc->first();
    // A cancelled dialog leaves the two lines alone.
    m_prompter->fileNames.enqueue(QString());
    w->action(action)->trigger();
    QCOMPARE(doc->recordCount(), 2);
    m_prompter->fileNames.enqueue(obm);
    w->action(action)->trigger();
    const auto &req = m_prompter->shown.last().request;
    QCOMPARE(req.title, u"Открыть Файл спецификации..."_s);
    QCOMPARE(req.filters, (QStringList{u"Файлы обмена (*.obm)"_s, u"Все файлы (*)"_s}));
    QVERIFY(req.fileName.isEmpty());
    // The lines are appended after the last line even though the first line is current.
    QCOMPARE(names(*doc), (QStringList{u"a"_s, u"b"_s, u"one"_s, u"two"_s, u"three"_s}));
    QList<int> numbers;
    QStringList masses;
    for (int row = 2; row < 5; ++row) {
        numbers << doc->valueAt(row, doc->field(u"NRec")).toInt();
        masses << doc->valueAt(row, doc->field(u"MassaEd")).toString();
    }
    // The new rows get NRec values 2, 3 and 4.
    QCOMPARE(numbers, (QList<int>{2, 3, 4}));
    const QString point = QLocale().decimalPoint();
    // Masses show rounded to two decimals in the locale's point: 12.5 gives 12,5 or 12.5, 0.625
    // gives 0.63, and 0.004 gives 0.
    QCOMPARE(masses, (QStringList{u"12"_s + point + u"5"_s, u"0"_s + point + u"63"_s, u"0"_s}));
    // The cursor ends on the last added line, record 5, and a single notification reports the
    // three added lines.
    QCOMPARE(w->statusText(0), u"Запись № 5"_s);
    QVERIFY(m_prompter->errors().isEmpty());
    QCOMPARE(notifications(w).size(), 1);
    QVERIFY(notifications(w).constFirst().contains(u"Добавлено 3 строки"_s));
}

void TstImportWindow::spreadsheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << u"list.xlsx"_s;
    QTest::newRow("ods") << u"list.ods"_s;
}

// A spreadsheet chosen in the CSV command's dialog reads as its CSV; a
// damaged one is refused naming itself and leaves the lines as they were.
void TstImportWindow::spreadsheets()
{
    QFETCH(QString, file);
    // the editor's locale, whose decimal comma the CSV fixture is written in
    const QLocale before;
    // The scope guard puts back the previous default locale even when a failing QCOMPARE returns
    // early.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const QString sheets = QStringLiteral(RANVEKO_TEST_DATA "/sheets/");
    TImpFrm *f = openImport();
    m_prompter->fileNames.enqueue(sheets + u"list.csv"_s);
    trigger(f, u"actCsv"_s);
    const DataPacket fromCsv = imp().packet(false);
    const int lines = imp().recordCount();
    // The CSV fixture has 5 lines.
    QCOMPARE(lines, 5);
    m_prompter->fileNames.enqueue(sheets + file);
    trigger(f, u"actCsv"_s);
    QCOMPARE(m_prompter->shown.last().request.filters,
             (QStringList{u"Файлы CSV (разделитель \";\" ) (*.csv)"_s, u"Таблицы Excel (*.xlsx)"_s,
                          u"Таблицы OpenDocument (*.ods)"_s, u"Все файлы (*)"_s}));
    // The spreadsheet's lines are appended after the CSV's: 5 + 5 = 10. Row 5 + i must match CSV
    // row i.
    QCOMPARE(imp().recordCount(), 2 * lines);
    const DataPacket both = imp().packet(false);
    for (int row = 0; row < lines; ++row)
        QCOMPARE(both.rows[size_t(lines + row)].values, fromCsv.rows[size_t(row)].values);

    QByteArray damaged = contents(sheets + file);
    // Cuts off the end of the file, where both zip-based formats keep the archive directory.
    damaged.truncate(damaged.size() - 100);
    // The name keeps the original extension, so the file is still read as a spreadsheet.
    const QString bad = writeFile(u"bad."_s + file.section(u'.', -1), damaged);
    m_prompter->fileNames.enqueue(bad);
    trigger(f, u"actCsv"_s);
    QCOMPARE(m_prompter->errors().size(), 1);
    QVERIFY2(m_prompter->errors().first().startsWith(u"Файл \"%1\" не является таблицей"_s.arg(bad)),
             qPrintable(m_prompter->errors().first()));
    // The failed read leaves all 10 lines in place.
    QCOMPARE(imp().recordCount(), 2 * lines);
    f->close();
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstImportWindow)
#include "tst_importwindow.moc"
