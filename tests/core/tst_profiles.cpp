#include "data/Schemas.h"
#include "data/Table.h"
#include "profiles/ProfileCommands.h"
#include "profiles/Profiles.h"
#include "shell/Folders.h"
#include "shell/Registry.h"
#include "shell/SettingsStore.h"
#include "shell/Styles.h"
#include "shell/SettingsPage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstProfiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void heightKeyFilter_data();
    void heightKeyFilter();
    void duplicateCopiesTheDocumentData();
    void addThenReloadKeepsThePendingChange();
    void discardUndoesEveryChange();
    void profileInInstallFolderIsSavedThere();
    void settingsPageFallbacks();
    void styleOrder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<Folders> m_folders;
    std::unique_ptr<Table> m_table;

    QString userFolder() const { return m_dir->filePath(u"user/"_s); }
    void writeProfiles(const QString &folder, const QStringList &names)
    {
        Table t(u"t"_s);
        t.setFields(Schemas::shtamp());
        t.createDataSet();
        for (const QString &n : names) {
            t.append();
            t.setValue(u"NameProf", n);
            t.setValue(u"Tip", n + u"-код"_s);
            t.setValue(u"sh11", u"Разраб."_s);
            t.setValue(u"Date1", u"12.26"_s);
            t.setValue(u"FontSizeVedaz", 2.5);
            t.post();
        }
        QDir().mkpath(folder);
        t.saveMerged(folder + Profiles::FileName);
    }
};

void TstProfiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<SettingsStore>(m_dir->filePath(u"s.reg"_s));
    const QString docs = m_dir->filePath(u"docs"_s);
    m_folders = std::make_unique<Folders>(*m_store, [docs] { return docs; });
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, userFolder());
    m_table = std::make_unique<Table>(u"CDSShtamp"_s);
    m_table->setFields(Schemas::shtamp());
}

void TstProfiles::heightKeyFilter_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 2 . 5") << "12.5" << "12,5";
    QTest::newRow("letters and minus") << "a-b" << "";
    QTest::newRow("comma kept") << "3,5" << "3,5";
    QTest::newRow("backspace is discarded too") << "2\b5" << "25";
}

void TstProfiles::heightKeyFilter()
{
    QFETCH(QString, keys);
    QString typed;
    for (QChar c : keys) {
        if (const auto kept = ProfileCommands::filterHeightKey(c))
            typed += *kept;
    }
    QTEST(typed, "text");
    if (!typed.isEmpty())
        QVERIFY(ProfileCommands::parseHeight(typed).has_value());
    QVERIFY(!ProfileCommands::parseHeight(u"1,2,3"_s));
    QCOMPARE(*ProfileCommands::parseHeight(u"12,5"_s), 12.5);
}

void TstProfiles::duplicateCopiesTheDocumentData()
{
    writeProfiles(userFolder(), {u"Первый"_s, u"Второй"_s});
    Profiles::reload(*m_table, *m_folders);
    m_table->next();
    ProfileCommands::duplicate(*m_table);
    QCOMPARE(m_table->recNo(), 2); // before the original
    QCOMPARE(m_table->text(u"NameProf"), u"Второй"_s);
    QCOMPARE(m_table->text(u"Tip"), u"Второй-код"_s);
    QVERIFY(m_table->value(u"sh11").isNull());
    QVERIFY(m_table->value(u"Date1").isNull());
    QVERIFY(m_table->value(u"FontSizeVedaz").isNull());
    m_table->next();
    QCOMPARE(m_table->text(u"sh11"), u"Разраб."_s);
    QCOMPARE(m_table->changeCount(), 1);
    m_table->setFileName({});
}

void TstProfiles::addThenReloadKeepsThePendingChange()
{
    writeProfiles(userFolder(), {u"Первый"_s});
    Profiles::reload(*m_table, *m_folders);
    ProfileCommands::add(*m_table);
    Profiles::reload(*m_table, *m_folders); // a new profile window
    QCOMPARE(m_table->recordCount(), 2);
    QCOMPARE(m_table->changeCount(), 1);
    QCOMPARE(m_table->recNo(), 1);
    QCOMPARE(ProfileCommands::closeQuestionText(m_table->changeCount()), u"Сохранить изменения в базе (1) ?\r\n"_s);
    Profiles::save(*m_table, *m_folders);
    QCOMPARE(m_table->changeCount(), 0);
    Profiles::reload(*m_table, *m_folders);
    QCOMPARE(m_table->recordCount(), 2);
    QCOMPARE(m_table->changeCount(), 0);
}

void TstProfiles::discardUndoesEveryChange()
{
    writeProfiles(userFolder(), {u"А"_s, u"Б"_s, u"В"_s});
    Profiles::reload(*m_table, *m_folders);
    ProfileCommands::add(*m_table);
    m_table->first();
    ProfileCommands::remove(*m_table);
    m_table->edit();
    m_table->setValue(u"NameProf", u"Изменён"_s);
    m_table->post();
    QCOMPARE(m_table->changeCount(), 3);
    m_table->cancelUpdates();
    QStringList names;
    for (int r = 0; r < m_table->recordCount(); ++r)
        names << m_table->valueAt(r, 1).toString();
    QCOMPARE(names, (QStringList{u"А"_s, u"Б"_s, u"В"_s}));
}

void TstProfiles::profileInInstallFolderIsSavedThere()
{
    const QString install = m_dir->filePath(u"install/"_s);
    writeProfiles(install, {u"Из установки"_s});
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseInstal, install);
    Profiles::reload(*m_table, *m_folders);
    QCOMPARE(m_table->text(u"NameProf"), u"Из установки"_s);
    ProfileCommands::add(*m_table);
    Profiles::save(*m_table, *m_folders);
    QCOMPARE(m_table->fileName(), install + Profiles::FileName);
    Table check(u"c"_s);
    check.setFields(Schemas::shtamp());
    check.setFileName(install + Profiles::FileName);
    check.open();
    QCOMPARE(check.recordCount(), 2);
}

void TstProfiles::settingsPageFallbacks()
{
    SettingsPageValues v = SettingsPageValues::read(*m_store);
    QCOMPARE(v.acad, u"65"_s);
    QCOMPARE(v.color1, 255u);
    QCOMPARE(v.color2, 210u);
    v.acad.clear();
    v.word = u"x"_s;
    v.firstSheet = u"30"_s;
    v.nextSheets = QString();
    v.color2 = 10079487;
    v.store(*m_store);
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::KolStrACAD), std::optional<qint32>(23));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::KolStrWord), std::optional<qint32>(55));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol1List), std::optional<qint32>(30));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol2List), std::optional<qint32>(28));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Color2), std::optional<qint32>(10079487));
    QCOMPARE(SettingsPageValues::read(*m_store).acad, u"23"_s);
}

void TstProfiles::styleOrder()
{
    QStringList names;
    for (int n : Styles::menuOrder())
        names << Styles::look(n).name;
    QCOMPARE(names.size(), 13);
    QCOMPARE(names.first(), u"Office 2007 Luna"_s);
    QCOMPARE(names[2], u"Office 2007 Silver"_s);
    QCOMPARE(Styles::look(9).name, u"Windows 7"_s);
    QCOMPARE(Styles::look(11).name, u"Офис 2010 Blue"_s);
    QVERIFY(!Styles::isStyle(20));
}

QTEST_GUILESS_MAIN(TstProfiles)
#include "tst_profiles.moc"
