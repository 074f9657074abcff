#include "AppFixture.h"
#include "data/Schemas.h"
#include "profiles/TitleBlockEditor.h"
#include "profiles/unProf.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

using namespace Qt::StringLiterals;

class TstProfileWindow : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void profileWindowsShareTheCursor();
    void profileHeightKeyFilterAndQuestion();
};

void TstProfileWindow::profileWindowsShareTheCursor()
{
    useOwnProfileFile();
    start();
    QVERIFY(!m_app->profileWindow().isVisible());
    Table *prof = m_app->dm().CDSShtamp;
    TProfFrm *a = w->openProfiles();
    QCOMPARE(a->windowTitle(), u"Описание профиля пользователя"_s);
    a->findChild<QAction *>(u"actProfAdd"_s)->trigger();
    prof->edit();
    prof->setValue(u"NameProf", u"Второй"_s);
    prof->post();
    TProfFrm *b = w->openProfiles(); // reloads: the added profile was written back first
    QCOMPARE(prof->recordCount(), 2);
    QCOMPARE(prof->changeCount(), 2);
    QCOMPARE(prof->recNo(), 1);
    a->grid()->setCurrentIndex(a->grid()->model()->index(1, 0));
    QCOMPARE(prof->recNo(), 2);
    QCOMPARE(b->grid()->currentIndex().row(), 1);
    auto *combo = w->findChild<QComboBox *>(u"DBComboBox1"_s);
    QCOMPARE(combo->currentText(), u"Второй"_s);
    QCOMPARE(b->titleBlock()->editFor(u"Tip"_s)->text(), QString());
    // typing into the combo box renames the current profile
    QTest::keyClicks(combo->lineEdit(), u"X"_s);
    QCOMPARE(prof->text(u"NameProf"), u"ВторойX"_s);
    // the duplicate goes before the original with its document data only
    b->grid()->setCurrentIndex(b->grid()->model()->index(0, 0));
    b->duplicate();
    QCOMPARE(prof->recNo(), 1);
    QCOMPARE(prof->text(u"NameProf"), u"Основной"_s);
    QCOMPARE(prof->text(u"Tip"), u"01-2026-ОВ.С"_s);
    QVERIFY(prof->value(u"sh21").isNull());
    QCOMPARE(a->titleBlock()->editFor(u"Tip"_s)->text(), u"01-2026-ОВ.С"_s);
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
    QCOMPARE(h->text(), u"3,5"_s);
    h->clear();
    QTest::keyClicks(h, u"12.5a-"_s);
    QCOMPARE(h->text(), u"12,5"_s);
    QCOMPARE(prof->value(u"FontSizeShtamp").toDouble(), 12.5);
    QTest::keyClick(h, Qt::Key_Backspace); // discarded, as every other non-digit
    QCOMPARE(h->text(), u"12,5"_s);
    QTest::keyClicks(h, u",3"_s);
    QCOMPARE(h->text(), u"12,5,3"_s);
    p->save(); // refused: not a number, nothing written
    QVERIFY(m_prompter->errors().last().contains(u"12,5,3"_s));
    QCOMPARE(prof->state(), Table::State::Edit);
    h->setText(u"2,5"_s);
    Q_EMIT h->textEdited(h->text());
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

QTEST_MAIN(TstProfileWindow)
#include "tst_profilewindow.moc"
