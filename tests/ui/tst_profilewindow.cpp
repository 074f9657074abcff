/*
 * Exercises the profile window through TProfFrm windows returned by openProfiles(). Each result is
 * checked against the profile table m_app->dm().CDSShtamp and against the profile XML file read
 * back from disk. Each test calls useOwnProfileFile() before start() and drives widgets with QTest
 * key clicks. The tests cover the cursor shared by the open windows, their grids and the
 * DBComboBox1 combo box; the height field's character filter and decimal comma; the save question
 * on close; the current profile kept across a restart through m_store; and title-block texts sized
 * to fit their cells. Prompter answers are queued before the call that asks.
 */
#include "AppFixture.h"
#include "TestTables.h"
#include "core/data/Schemas.h"
#include "core/profiles/Profiles.h"
#include "ui/profiles/TitleBlockEditor.h"
#include "ui/profiles/unProf.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Prompter.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>

using namespace Qt::StringLiterals;

// QtTest runs init before and cleanup after every test slot and every data row, so setUp() and
// tearDown() bracket each case.
class TstProfileWindow : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void profileWindowsShareTheCursor();
    void profileHeightKeyFilterAndQuestion();
    void heightFieldEditingKeys_data();
    void heightFieldEditingKeys();
    void newWindowKeepsTheProfileAndTheTypedName();
    void currentProfileSurvivesRestart_data();
    void currentProfileSurvivesRestart();
    void titleBlockTextsFitTheirCells();

private:
    // Opens the profile file in a separate table with the title-block schema and returns the
    // values of field 1, one per record in file order. This shows what was really written rather
    // than what the shared table holds.
    QStringList namesInFile() const
    {
        const auto t = openFile(m_dir->filePath(u"ranveko_vedaz_shtamp.xml"_s), Schemas::shtamp());
        return column(*t, t->fields().at(1).name);
    }
    // A second profile "Второй", saved, so that nothing is pending.
    void addSecondProfile(TProfFrm *p)
    {
        p->add();
        Table *prof = m_app->dm().CDSShtamp;
        prof->edit();
        prof->setValue(u"NameProf", u"Второй"_s);
        prof->post();
        // On failure this QCOMPARE marks the test failed but returns only from this helper, so the
        // calling test goes on with its next steps.
        p->save();
        QCOMPARE(prof->changeCount(), 0);
    }
};

void TstProfileWindow::profileWindowsShareTheCursor()
{
    useOwnProfileFile();
    start();
    QVERIFY(!m_app->profileWindow().isVisible());
    Table *prof = m_app->dm().CDSShtamp;
    TProfFrm *a = w->openProfiles();
    QCOMPARE(a->windowTitle(), u"Описание профиля пользователя"_s);
    // The add action appends a record and makes it current. Its name is then set through the table
    // directly, so the second window has to pick it up from the table.
    a->findChild<QAction *>(u"actProfAdd"_s)->trigger();
    prof->edit();
    prof->setValue(u"NameProf", u"Второй"_s);
    prof->post();
    TProfFrm *b = w->openProfiles(); // reloads: the added profile was written back first
    QCOMPARE(prof->recordCount(), 2);
    QCOMPARE(prof->changeCount(), 2);
    QCOMPARE(prof->recNo(), 2); // and is still current
    auto *combo = w->findChild<QComboBox *>(u"DBComboBox1"_s);
    // Moving the current row in window a moves the shared cursor, seen in window b's grid and in
    // the combo text. Row 0 is record 1, because recNo counts from one.
    a->grid()->setCurrentIndex(a->grid()->model()->index(0, 0));
    QCOMPARE(b->grid()->currentIndex().row(), 0);
    QCOMPARE(combo->currentText(), u"Основной"_s);
    a->grid()->setCurrentIndex(a->grid()->model()->index(1, 0));
    QCOMPARE(prof->recNo(), 2);
    QCOMPARE(b->grid()->currentIndex().row(), 1);
    QCOMPARE(combo->currentText(), u"Второй"_s);
    // The second profile was given only a name, so its Tip editor is empty.
    QCOMPARE(b->titleBlock()->editFor(u"Tip"_s)->text(), QString());
    // typing into the combo box renames the current profile
    QTest::keyClicks(combo->lineEdit(), u"X"_s);
    QCOMPARE(prof->text(u"NameProf"), u"ВторойX"_s);
    // the duplicate goes before the original with its document data only
    b->grid()->setCurrentIndex(b->grid()->model()->index(0, 0));
    // Duplicating with row 0 current puts the copy at record 1. It carries Tip but a null sh21,
    // and window a's title block already shows the copy's Tip.
    b->duplicate();
    QCOMPARE(prof->recNo(), 1);
    QCOMPARE(prof->text(u"NameProf"), u"Основной"_s);
    QCOMPARE(prof->text(u"Tip"), u"01-2026-ОВ.С"_s);
    QVERIFY(prof->value(u"sh21").isNull());
    QCOMPARE(a->titleBlock()->editFor(u"Tip"_s)->text(), u"01-2026-ОВ.С"_s);
    // The queued No answers the unsaved-changes question on close. Three records existed
    // (Основной, Второй and the duplicate), and only Основной is left.
    m_prompter->answers.enqueue(Prompter::Answer::No);
    QVERIFY(b->close());
    QCOMPARE(m_prompter->shown.last().caption, u"Есть изменения!!!"_s);
    QCOMPARE(prof->recordCount(), 1); // No undid every pending change
    QVERIFY(a->close());
    // a name typed but not posted still reaches the file when the program ends
    QTest::keyClicks(combo->lineEdit(), u"Z"_s);
    QCOMPARE(prof->state(), Table::State::Edit);
    m_app->shutdown();
    Table check(u"c"_s);
    check.setFields(Schemas::shtamp());
    check.setFileName(m_dir->filePath(u"ranveko_vedaz_shtamp.xml"_s));
    check.open();
    QCOMPARE(check.text(u"NameProf"), u"ОсновнойZ"_s);
}

void TstProfileWindow::profileHeightKeyFilterAndQuestion()
{
    useOwnProfileFile();
    start();
    Table *prof = m_app->dm().CDSShtamp;
    TProfFrm *p = w->openProfiles();
    QLineEdit *h = p->heightField(true);
    QCOMPARE(h->text(), u"1,8"_s); // the shipped title-block height
    h->clear();
    // The text 12.5a- becomes 12,5: the full stop turns into a comma and the letter and minus are
    // dropped. Each accepted key updates FontSizeShtamp at once, giving 12.5.
    QTest::keyClicks(h, u"12.5a-"_s);
    QCOMPARE(h->text(), u"12,5"_s);
    QCOMPARE(prof->value(u"FontSizeShtamp").toDouble(), 12.5);
    // A second comma is let through, so 12,5,3 is not a number. save() then reports an error
    // naming that text and leaves the table in Edit.
    QTest::keyClicks(h, u",3"_s);
    QCOMPARE(h->text(), u"12,5,3"_s);
    p->save(); // refused: not a number, nothing written
    QVERIFY(m_prompter->errors().last().contains(u"12,5,3"_s));
    QCOMPARE(prof->state(), Table::State::Edit);
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to push 2,5
    // into the table as typing would.
    h->setText(u"2,5"_s);
    Q_EMIT h->textEdited(h->text());
    // Yes answers the save question on close, whose text counts one change. Afterwards changeCount
    // is 0 and the file holds 2.5.
    m_prompter->answers.enqueue(Prompter::Answer::Yes);
    QVERIFY(p->close());
    QCOMPARE(m_prompter->shown.last().text, u"Сохранить изменения в базе (1) ?\r\n"_s);
    QCOMPARE(prof->changeCount(), 0);
    Table check(u"c"_s);
    check.setFields(prof->fields());
    check.setFileName(m_dir->filePath(u"ranveko_vedaz_shtamp.xml"_s));
    check.open();
    QCOMPARE(check.value(u"FontSizeShtamp").toDouble(), 2.5);
}

void TstProfileWindow::heightFieldEditingKeys_data()
{
    // Every field starts with "3,5" and the cursor at its end. A key is a
    // character typed, or a key sequence such as "Ctrl+A" or "Del".
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value"); // what the profile holds; none when empty
    const QString none;
    QTest::newRow("typed 1 2 . 5 over all") << none << QStringList{u"Ctrl+A"_s, u"1"_s, u"2"_s, u"."_s, u"5"_s}
                                            << u"12,5"_s << QVariant(12.5);
    QTest::newRow("letter and minus discarded") << none << QStringList{u"a"_s, u"-"_s} << u"3,5"_s << QVariant(3.5);
    QTest::newRow("discarded letter keeps the selection") << none << QStringList{u"Ctrl+A"_s, u"x"_s}
                                                          << u"3,5"_s << QVariant(3.5);
    QTest::newRow("Backspace removes a stray comma") << none << QStringList{u","_s, u"Backspace"_s}
                                                     << u"3,5"_s << QVariant(3.5);
    // The two Backspaces remove 5 and then the comma, leaving 3; typing 4 makes 34, read as 34.0.
    QTest::newRow("Backspace twice") << none << QStringList{u"Backspace"_s, u"Backspace"_s, u"4"_s}
                                     << u"34"_s << QVariant(34.0);
    // Deleting the leading 3 leaves ,5, which still reads as 0.5.
    QTest::newRow("Delete at the start") << none << QStringList{u"Home"_s, u"Del"_s} << u",5"_s << QVariant(0.5);
    // Home then Right puts the cursor after 3, and Del removes the comma (35). End then Left goes
    // between 3 and 5, where 1 makes 315.
    QTest::newRow("arrows, Home, End") << none << QStringList{u"Home"_s, u"Right"_s, u"Del"_s, u"End"_s, u"Left"_s, u"1"_s}
                                       << u"315"_s << QVariant(315.0);
    // An invalid QVariant in this row makes the test require a null FontSizeShtamp once the field
    // is empty.
    QTest::newRow("select all, Delete") << none << QStringList{u"Ctrl+A"_s, u"Del"_s} << QString() << QVariant();
    QTest::newRow("Shift+Left selects") << none << QStringList{u"Shift+Left"_s, u"7"_s} << u"3,7"_s << QVariant(3.7);
    // Shift+Home selects all of 3,5 and Ctrl+X moves it to the clipboard. After 2 is typed, Ctrl+V
    // pastes it behind, giving 23,5.
    QTest::newRow("cut and paste") << none << QStringList{u"Shift+Home"_s, u"Ctrl+X"_s, u"2"_s, u"Ctrl+V"_s}
                                   << u"23,5"_s << QVariant(23.5);
    // Ctrl+C keeps 3,5 on the clipboard while Del empties the field; 1 and then the paste give
    // 13,5.
    QTest::newRow("copy and paste") << none << QStringList{u"Ctrl+A"_s, u"Ctrl+C"_s, u"Del"_s, u"1"_s, u"Ctrl+V"_s}
                                    << u"13,5"_s << QVariant(13.5);
    QTest::newRow("undo a typed digit") << none << QStringList{u"7"_s, u"Ctrl+Z"_s} << u"3,5"_s << QVariant(3.5);
    // The full stop first becomes a trailing comma, 3,5,. Undo removes it, so the 2 extends 3,5 to
    // 3,52.
    QTest::newRow("undo after a full stop") << none << QStringList{u"."_s, u"Ctrl+Z"_s, u"2"_s}
                                            << u"3,52"_s << QVariant(3.52);
    // Pasted 1.5 мм is filtered like typing: the full stop becomes a comma and the space and
    // letters are dropped, leaving 1,5.
    QTest::newRow("pasted text filtered") << u"1.5 мм"_s << QStringList{u"Ctrl+A"_s, u"Ctrl+V"_s}
                                          << u"1,5"_s << QVariant(1.5);
    // Pasting -2,25 at the start drops the minus and gives 2,253,5, which has two commas and is
    // not a number, so the profile keeps 3.5.
    QTest::newRow("Shift+Insert filtered") << u"-2,25"_s << QStringList{u"Home"_s, u"Shift+Ins"_s}
                                           << u"2,253,5"_s << QVariant(3.5);
}

void TstProfileWindow::heightFieldEditingKeys()
{
    QFETCH(QString, clipboard);
    QFETCH(QStringList, keys);
    QFETCH(QVariant, value);
    useOwnProfileFile();
    start();
    Table *prof = m_app->dm().CDSShtamp;
    // The height is set in the table before the window opens, so every row starts from 3,5.
    prof->edit();
    prof->setValue(u"FontSizeShtamp", 3.5);
    prof->post();
    TProfFrm *p = w->openProfiles();
    QLineEdit *h = p->heightField(true);
    QCOMPARE(h->text(), u"3,5"_s);
    QGuiApplication::clipboard()->setText(clipboard);
    for (const QString &k : keys) {
        // One-character keys are sent as Latin-1 characters, so rows may use only such characters.
        // Longer names are parsed by QKeySequence, whose first combination supplies the key and
        // modifiers; an unparsable name fails the row and names the key.
        if (k.size() == 1) {
            QTest::keyClick(h, k.at(0).toLatin1());
        } else {
            const QKeyCombination c = QKeySequence::fromString(k)[0];
            QVERIFY2(c.key() != Qt::Key_unknown, qPrintable(k));
            QTest::keyClick(h, c.key(), c.keyboardModifiers());
        }
    }
    QTEST(h->text(), "text");
    const QVariant held = m_app->dm().CDSShtamp->value(u"FontSizeShtamp");
    if (value.isValid())
        QCOMPARE(held.toDouble(), value.toDouble());
    else
        QVERIFY(held.isNull());
}

void TstProfileWindow::newWindowKeepsTheProfileAndTheTypedName()
{
    useOwnProfileFile();
    start();
    Table *prof = m_app->dm().CDSShtamp;
    TProfFrm *a = w->openProfiles();
    addSecondProfile(a);
    a->grid()->setCurrentIndex(a->grid()->model()->index(1, 0));
    auto *combo = w->findChild<QComboBox *>(u"DBComboBox1"_s);
    // Typing into the combo leaves the second profile in Edit without a post.
    QTest::keyClicks(combo->lineEdit(), u"X"_s);
    QCOMPARE(prof->state(), Table::State::Edit);
    // Opening another window writes the typed name to the file, as namesInFile shows, without
    // leaving record 2 or raising an error. The new window shows the second profile's empty title
    // block and height.
    TProfFrm *b = w->openProfiles();
    QCOMPARE(prof->recNo(), 2);
    QCOMPARE(prof->text(u"NameProf"), u"ВторойX"_s);
    QCOMPARE(namesInFile(), (QStringList{u"Основной"_s, u"ВторойX"_s}));
    QCOMPARE(combo->currentText(), u"ВторойX"_s);
    QCOMPARE(a->grid()->currentIndex().row(), 1);
    QCOMPARE(b->grid()->currentIndex().row(), 1);
    QCOMPARE(b->titleBlock()->editFor(u"Tip"_s)->text(), QString()); // the second profile's title block
    QCOMPARE(b->heightField(true)->text(), QString());
    QVERIFY(m_prompter->errors().isEmpty());
}

void TstProfileWindow::currentProfileSurvivesRestart_data()
{
    QTest::addColumn<bool>("damageBetweenRuns");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("name");
    QTest::newRow("remembered") << false << 2 << u"Второй"_s;
    QTest::newRow("value of the wrong type: the first") << true << 1 << u"Основной"_s;
}

void TstProfileWindow::currentProfileSurvivesRestart()
{
    QFETCH(bool, damageBetweenRuns);
    useOwnProfileFile();
    start();
    TProfFrm *p = w->openProfiles();
    addSecondProfile(p);
    // Stepping to row 0 first makes the move to row 1 a real change of the current row.
    p->grid()->setCurrentIndex(p->grid()->model()->index(0, 0));
    p->grid()->setCurrentIndex(p->grid()->model()->index(1, 0));
    // The stored value has the form record number, colon, name. QTRY_COMPARE polls because it may
    // be written some time after the row change.
    QTRY_COMPARE(m_store->readString(Registry::ProgramKey, Profiles::CurProf, {}), u"2:Второй"_s);
    m_app->shutdown();
    // Replacing that string with a plain integer makes the restart fall back to record 1 without
    // an error.
    if (damageBetweenRuns)
        m_store->writeInteger(Registry::ProgramKey, Profiles::CurProf, 2);
    start();
    Table *prof = m_app->dm().CDSShtamp;
    QTEST(prof->recNo(), "recNo");
    QTEST(w->findChild<QComboBox *>(u"DBComboBox1"_s)->currentText(), "name");
    // Grid rows count from zero and recNo from one, hence the +1.
    QTEST(m_app->profileWindow().grid()->currentIndex().row() + 1, "recNo");
    QVERIFY(m_prompter->errors().isEmpty());
}

void TstProfileWindow::titleBlockTextsFitTheirCells()
{
    useOwnProfileFile();
    start();
    TProfFrm *p = w->openProfiles();
    TitleBlockEditor *block = p->titleBlock();
    // Each shipped title-block text must be non-empty, fit the editor's contents width less 4
    // pixels, and carry no tool tip.
    for (const QString &f : {u"Tip"_s, u"Shifr"_s, u"Nazn"_s, u"NameObj"_s, u"OrgName"_s, u"sh14"_s, u"sh24"_s, u"Date4"_s}) {
        QLineEdit *e = block->editFor(f);
        QVERIFY2(!e->text().isEmpty(), qPrintable(f));
        QVERIFY2(QFontMetrics(e->font()).horizontalAdvance(e->text()) <= e->contentsRect().width() - 4, qPrintable(f));
        QVERIFY2(e->toolTip().isEmpty(), qPrintable(f));
    }
    // No size holds a hundred wide letters: the whole text is the tool tip.
    QLineEdit *org = block->editFor(u"OrgName"_s);
    // The Nazn editor keeps the designed pixel size, so it serves as the reference for OrgName.
    const int designed = block->editFor(u"Nazn"_s)->font().pixelSize();
    org->selectAll();
    // The table receives the text in full. Replacing it with OOO below brings back the designed
    // size and clears the tool tip.
    QTest::keyClicks(org, QString(100, u'W'));
    QCOMPARE(m_app->dm().CDSShtamp->text(u"OrgName"), QString(100, u'W'));
    QCOMPARE(org->toolTip(), QString(100, u'W'));
    QVERIFY(org->font().pixelSize() < designed);
    org->selectAll();
    QTest::keyClicks(org, u"OOO"_s);
    QCOMPARE(org->font().pixelSize(), designed);
    QVERIFY(org->toolTip().isEmpty());
    // a height that is not a number says why it is red
    QLineEdit *h = p->heightField(false);
    // Appending ,1 makes the height not a number, and its tool tip then includes 2,5. The two
    // Backspaces remove ,1 and clear the tip.
    QTest::keyClicks(h, u",1"_s);
    QVERIFY(h->toolTip().contains(u"2,5"_s));
    QTest::keyClick(h, Qt::Key_Backspace);
    QTest::keyClick(h, Qt::Key_Backspace);
    QVERIFY(h->toolTip().isEmpty());
}

// QTEST_MAIN supplies main(), and the moc include is needed because a Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TstProfileWindow)
#include "tst_profilewindow.moc"
