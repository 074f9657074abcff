#include "AppFixture.h"
#include "core/data/Schemas.h"
#include "core/data/TableFile.h"
#include "core/document/Recovery.h"
#include "TestTables.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// The start of the program after one that ended abnormally: what it left is
// offered, one question each, and restored, refused or left for later.
class TstRecoveryStart : public QObject, public AppFixture
{
    Q_OBJECT

private:
    QString root() const { return m_dir->filePath(u"recovery"_s); }
    QString original() const { return m_dir->filePath(u"Котельная.sxml"_s); }

    // A program that had two unsaved lines in the specification and one new
    // category when it was killed; returns its session folder.
    QString leaveCrashedSession()
    {
        RecoveryStore crashed(root());
        auto spec = makeTable(u"CDSVedaz"_s, Schemas::vedaz());
        auto kat = makeTable(u"CDKat"_s, Schemas::kat());
        crashed.watch(*spec, u"CDSVedaz"_s, u"Спецификация"_s);
        crashed.watch(*kat, u"CDKat"_s, u"Категории"_s);
        for (const QString &name : {u"Котёл"_s, u"Насос"_s}) {
            spec->append();
            spec->setValue(u"Name", name);
            spec->post();
        }
        spec->setFileName(original());
        kat->append();
        kat->setValue(u"NameKat", u"Задвижки"_s);
        kat->post();
        crashed.flush();
        spec->setFileName(QString()); // dropped, not written back
        return crashed.sessionFolder();
    }

    QList<ScriptedPrompter::Shown> shownOf(const QString &kind) const
    {
        QList<ScriptedPrompter::Shown> out;
        for (const auto &s : m_prompter->shown)
            if (s.kind == kind)
                out << s;
        return out;
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void offeredAtStart_data()
    {
        QTest::addColumn<Prompter::Answer>("answer");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<int>("offeredNextTime");
        QTest::newRow("restored") << Prompter::Answer::Yes << true << 0;
        QTest::newRow("refused") << Prompter::Answer::No << false << 0;
        QTest::newRow("left for later") << Prompter::Answer::Cancel << false << 2;
    }
    void offeredAtStart()
    {
        QFETCH(Prompter::Answer, answer);
        QFETCH(bool, restored);
        QFETCH(int, offeredNextTime);
        leaveCrashedSession();
        start();
        m_prompter->shown.clear();
        m_prompter->answers << answer << answer;
        m_app->startRecovery(root());

        const auto questions = shownOf(u"question"_s);
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions.at(0).caption, u"Восстановление"_s);
        QVERIFY2(questions.at(0).text.contains(u"Спецификация"_s), qPrintable(questions.at(0).text));
        QVERIFY2(questions.at(0).text.contains(QDir::toNativeSeparators(original())), qPrintable(questions.at(0).text));
        QVERIFY2(questions.at(0).text.contains(u"Изменений: 2"_s), qPrintable(questions.at(0).text));
        QVERIFY2(questions.at(1).text.contains(u"Категории"_s), qPrintable(questions.at(1).text));
        QCOMPARE(shownOf(u"error"_s).size(), 0);

        Table &kat = *m_app->dm().CDKat;
        if (restored) {
            QCOMPARE(column(*doc, u"Name"), (QStringList{u"Котёл"_s, u"Насос"_s}));
            QCOMPARE(doc->fileName(), original());
            QCOMPARE(doc->changeCount(), 2);
            QVERIFY2(w->windowTitle().startsWith(u"*Котельная.sxml"_s), qPrintable(w->windowTitle()));
            QCOMPARE(column(kat, u"NameKat"), QStringList{u"Задвижки"_s});
            QVERIFY(kat.changeCount() > 0);
            // kept by this run before the old copy went
            QVERIFY(QFileInfo::exists(m_app->recovery()->sessionFolder() + u"/CDSVedaz.packet"_s));
        } else {
            QCOMPARE(doc->recordCount(), 0);
            QVERIFY(!column(kat, u"NameKat").contains(u"Задвижки"_s));
        }

        // a normal end: the next start offers only what was left for later
        m_app.reset();
        start();
        m_prompter->shown.clear();
        m_app->startRecovery(root());
        QCOMPARE(shownOf(u"question"_s).size(), offeredNextTime);
        if (restored) {
            // written back at the end like any changed specification
            auto written = makeTable(u"CDSVedaz"_s, Schemas::vedaz());
            written->loadPacket(TableFile::read(original()));
            QCOMPARE(column(*written, u"Name"), (QStringList{u"Котёл"_s, u"Насос"_s}));
        }
    }

    // A damaged copy is named in the error box and stays; the start goes on.
    void damagedCopyIsNamed()
    {
        const QString folder = leaveCrashedSession();
        const QString packet = folder + u"/CDSVedaz.packet"_s;
        QFile f(packet);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("garbage");
        f.close();
        start();
        m_prompter->shown.clear();
        m_prompter->answers << Prompter::Answer::No;
        m_app->startRecovery(root());
        const auto errors = shownOf(u"error"_s);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().text.contains(QDir::toNativeSeparators(packet)), qPrintable(errors.first().text));
        QCOMPARE(shownOf(u"question"_s).size(), 1); // the categories
        m_app.reset();
        QVERIFY(QFileInfo::exists(packet));
    }
};

QTEST_MAIN(TstRecoveryStart)
#include "tst_recoverystart.moc"
