/*
 * Qt Test cases for the categories window: where its list comes from, how it is opened, its
 * commands, undo and redo, and the question asked on closing. Each test first writes the fixture's
 * temporary folder into the registry as the user base path, then calls start(), then works through
 * kateg() and that window's CDKat table. init and cleanup wrap every test in setUp and tearDown.
 * Answers for the fixture's prompter are queued before the action that asks, and the errors and
 * questions it showed are read back afterwards.
 */
#include "AppFixture.h"
#include "TestTables.h"
#include "Typing.h"
#include "core/base/Categories.h"
#include "ui/base/Un_Base.h"
#include "ui/base/Un_Kateg.h"
#include "core/data/Schemas.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QLineEdit>

using namespace Qt::StringLiterals;

class TstCategories : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void freshUserGetsTheShippedList();
    void damagedFileSaysSo();
    void shownModallyFromBothWindows();
    void commands();
    void undoAndRedo();
    void closingWithChanges_data();
    void closingWithChanges();
    void typingRightAfterAdd();

private:
    // Path of the user's own categories file in the temporary folder; the tests expect it to be
    // absent until a save writes it.
    QString own() const { return m_dir->filePath(Categories::FileName); }
    QStringList namesInFile(const QString &path) const
    {
        // Opens the file with the categories schema and lists its names in record order.
        return Categories::names(*openFile(path, Schemas::kat()));
    }
    TUn_KategFrm &kateg() { return m_app->categoriesWindow(); }
    // The trailing slash is part of the stored path. Each test calls this before start() so the
    // application reads and saves its categories in this folder.
    void useUserFolder() { m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, m_dir->path() + u'/'); }
};

void TstCategories::init()
{
    setUp();
}

void TstCategories::cleanup()
{
    tearDown();
}

void TstCategories::freshUserGetsTheShippedList()
{
    // With no own file in the user folder, the list must equal the installed one, no error may be
    // shown, and the window stays hidden until asked for.
    useUserFolder();
    start();
    QCOMPARE(m_prompter->errors(), QStringList());
    QVERIFY(!kateg().isVisible());
    const QStringList shipped = Categories::names(*kateg().CDKat);
    QCOMPARE(shipped, namesInFile(QStringLiteral(RANVEKO_INSTALL_DATA "/") + Categories::FileName));
    QVERIFY(!QFile::exists(own()));
    kateg().showModal();
    // Add appends one category with an empty name, so the saved file holds the shipped names
    // followed by one empty string. Saving resets changeCount to 0.
    kateg().action(u"actKatAdd"_s)->trigger();
    kateg().action(u"actKatSave"_s)->trigger();
    QCOMPARE(namesInFile(own()), shipped + QStringList{QString()});
    QCOMPARE(kateg().CDKat->changeCount(), 0);
}

void TstCategories::damagedFileSaysSo()
{
    useUserFolder();
    // A file that is not a data packet yields exactly one error and an empty list, not the shipped
    // one.
    QFile bad(own());
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a data packet");
    bad.close();
    start();
    QCOMPARE(m_prompter->errors().size(), 1);
    QCOMPARE(Categories::names(*kateg().CDKat), QStringList());
}

void TstCategories::shownModallyFromBothWindows()
{
    useUserFolder();
    start();
    // The window must open application-modal from the main window and again from the base window.
    w->action(u"actCategories"_s)->trigger();
    QVERIFY(kateg().isVisible());
    QCOMPARE(kateg().windowModality(), Qt::ApplicationModal);
    QCOMPARE(kateg().ribbon()->tabTitle(0), u"Файл"_s);
    kateg().close();
    QVERIFY(!kateg().isVisible());
    QVERIFY(m_app->dm().CDSVedaz); // only hidden: the same window opens again
    w->action(u"actBase"_s)->trigger();
    auto *b = w->findChild<TUn_BaseFrm *>();
    QVERIFY(b);
    b->action(u"actCategories"_s)->trigger();
    QVERIFY(kateg().isVisible());
    // Exactly one categories window among the main window's children shows that the second command
    // reused the hidden window.
    QCOMPARE(w->findChildren<TUn_KategFrm *>().size(), 1);
}

void TstCategories::commands()
{
    useUserFolder();
    start();
    Table &t = *kateg().CDKat;
    const QStringList shipped = Categories::names(*kateg().CDKat);
    kateg().showModal();
    // Records are numbered from 1, as the check that Last gives recNo equal to recordCount shows.
    // The lambda selects a record and then triggers the command.
    auto run = [&](const QString &name, int current) {
        t.setRecNo(current);
        kateg().action(name)->trigger();
    };
    run(u"actKatDelete"_s, 1); // the first category can go like any other
    QCOMPARE(Categories::names(*kateg().CDKat), shipped.mid(1));
    // Worked example: after the delete the list is shipped[1], shipped[2], shipped[3]… Cutting
    // record 1 puts shipped[1] in the buffer and leaves shipped[2], shipped[3]… Pasting at record
    // 2 inserts it before shipped[3].
    run(u"actKatCut"_s, 1);
    QCOMPARE(kateg().buffer(), shipped.at(1));
    run(u"actKatPaste"_s, 2);
    QCOMPARE(Categories::names(*kateg().CDKat).mid(0, 3), (QStringList{shipped.at(2), shipped.at(1), shipped.at(3)}));
    run(u"actKatCopy"_s, 1);
    run(u"actKatLast"_s, 1);
    QCOMPARE(t.recNo(), t.recordCount());
    run(u"actKatFirst"_s, 3);
    QCOMPARE(t.recNo(), 1);

    // the text typed in a cell is posted before the command
    DataGrid *g = kateg().grid();
    const QModelIndex cell = g->model()->index(0, 0);
    g->setCurrentIndex(cell);
    g->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(cell));
    QVERIFY(editor);
    editor->setText(u"Набрано"_s);
    kateg().action(u"actKatCopy"_s)->trigger();
    QCOMPARE(kateg().buffer(), u"Набрано"_s);
    // Browse state shows that the typed text was posted, not left pending in an edit.
    QCOMPARE(t.state(), Table::State::Browse);
}

void TstCategories::undoAndRedo()
{
    useUserFolder();
    start();
    Table &t = *kateg().CDKat;
    const QStringList shipped = Categories::names(t);
    kateg().showModal();
    // The window must be active for the Ctrl+Z and Ctrl+Y key clicks to reach its shortcuts. Right
    // after opening there is nothing to undo.
    QVERIFY(activate(&kateg()));
    QVERIFY(!kateg().action(u"actUndo"_s)->isEnabled());
    t.setRecNo(2);
    kateg().action(u"actKatDelete"_s)->trigger();
    QCOMPARE(Categories::names(t).size(), shipped.size() - 1);
    // Undo puts the deleted record back at position 2 and brings changeCount back to 0; redo
    // removes it again.
    QTest::keyClick(&kateg(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Categories::names(t), shipped);
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(t.changeCount(), 0);
    QTest::keyClick(&kateg(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Categories::names(t).size(), shipped.size() - 1);
}

void TstCategories::closingWithChanges_data()
{
    // answer is what the question gets. hidden and saved are whether the window then closes and
    // whether the own file is written.
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes saves") << Prompter::Answer::Yes << true << true;
    QTest::newRow("no keeps them for the run") << Prompter::Answer::No << true << false;
    QTest::newRow("cancel stays") << Prompter::Answer::Cancel << false << false;
}

void TstCategories::closingWithChanges()
{
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, hidden);
    QFETCH(bool, saved);
    useUserFolder();
    start();
    kateg().showModal();
    kateg().close(); // nothing changed: nothing asked
    QCOMPARE(m_prompter->shown.size(), 0);
    kateg().showModal();
    kateg().action(u"actKatAdd"_s)->trigger();
    const QStringList names = Categories::names(*kateg().CDKat);
    m_prompter->answers.enqueue(answer);
    kateg().close();
    QCOMPARE(m_prompter->shown.last().kind, u"question"_s);
    // The count in brackets is the number of pending changes; one Add gives 1.
    QCOMPARE(m_prompter->shown.last().text, u"Сохранить изменения списка категорий (1)?"_s);
    QCOMPARE(kateg().isVisible(), !hidden);
    // In every row the added category stays in memory, including No, which does not save.
    QCOMPARE(Categories::names(*kateg().CDKat), names);
    QCOMPARE(QFile::exists(own()), saved);
    if (saved)
        QCOMPARE(namesInFile(own()), names);
}

// The keys typed after "Добавить" land in the new category.
void TstCategories::typingRightAfterAdd()
{
    useUserFolder();
    start();
    kateg().showModal();
    QVERIFY(activate(&kateg()));
    kateg().action(u"actKatAdd"_s)->trigger();
    // Keys go to the focused widget and Return commits them; QTRY_COMPARE polls until the text
    // reaches the table.
    type(u"Насосы"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(kateg().CDKat->text(u"NameKat"), u"Насосы"_s);
    // The new category is the last record.
    QCOMPARE(kateg().CDKat->recNo(), kateg().CDKat->recordCount());
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstCategories)
#include "tst_categories.moc"
