/*
 * Tests Folders::GetPathBase against a temporary install prefix holding a bin folder, a setting
 * folder and a registry file under config. Each data row sets whether Path_BaseInstal is stored,
 * which folders exist and whether they hold x.xml. The test then expects either the full native
 * path of the file found or the exact RanvekoError message. Paths in the data are relative to the
 * prefix and are rewritten as native absolute paths before comparing.
 */
#include "core/common/Error.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// An installed editor finds the data installed with it when no installer set
// `Path_BaseInstal`: <prefix>/bin/ranveko-spech reads <prefix>/share/ranveko/.
class TstFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installedData_data();
    void installedData();
};

void TstFolders::installedData_data()
{
    QTest::addColumn<bool>("setting");       // Path_BaseInstal points at prefix/setting/
    QTest::addColumn<QStringList>("present"); // folders under the prefix holding x.xml ("" = the folder only)
    QTest::addColumn<QString>("result");     // the folder found, relative to the prefix, or the message

    // The rows fix the search order. A stored setting wins and is kept even when its file is
    // missing. Otherwise the per-user folder comes before <prefix>/share/ranveko, and no other
    // share folder counts.
    QTest::newRow("installed data, no setting") << false << QStringList{u"share/ranveko"_s} << "share/ranveko/";
    QTest::newRow("the setting wins") << true << QStringList{u"share/ranveko"_s, u"setting"_s} << "setting/";
    QTest::newRow("the setting wins even without the file")
        << true << QStringList{u"share/ranveko"_s}
        << "Недоступна база данных, переустановка программы поможет исправить ошибку (setting/x.xml)";
    QTest::newRow("the per-user folder comes first") << false << QStringList{u"share/ranveko"_s, u"docs"_s}
                                                     << "docs/";
    QTest::newRow("no installed folder") << false << QStringList{} << "Нет переменной Path_BaseInstal";
    QTest::newRow("installed folder without the file")
        << false << QStringList{u"share/ranveko="_s}
        << "Недоступна база данных, переустановка программы поможет исправить ошибку (share/ranveko/x.xml)";
    QTest::newRow("another program's share folder") << false << QStringList{u"share/other"_s}
                                                     << "Нет переменной Path_BaseInstal";
}

void TstFolders::installedData()
{
    QFETCH(bool, setting);
    QFETCH(QStringList, present);
    QFETCH(QString, result);
    QTemporaryDir prefix;
    // root ends with a separator so that relative folders can be appended to it directly.
    const QString root = QDir::toNativeSeparators(prefix.path()) + QDir::separator();
    QDir(prefix.path()).mkpath(u"bin"_s);
    // setting is always created, so the rows with the setting but no file test a missing file, not
    // a missing folder.
    QDir(prefix.path()).mkpath(u"setting"_s);
    SettingsStore store(prefix.filePath(u"config/hkcu.reg"_s));
    if (setting)
        store.writeString(Registry::ProgramKey, Registry::Path_BaseInstal, root + u"setting"_s + QDir::separator());
    const QString docs = prefix.filePath(u"Documents"_s);
    // Folders gets the store, a callback returning the Documents folder, and the bin folder as the
    // program's location.
    const Folders folders(store, [docs] { return docs; }, prefix.filePath(u"bin"_s));
    const QString perUser = folders.GetUserPath();
    for (QString folder : present) {
        // A name ending in = stands for a folder made without x.xml; the = is removed before the
        // path is built.
        const bool withFile = !folder.endsWith(u'=');
        folder.remove(u'=');
        const QString dir = folder == u"docs" ? perUser : root + QDir::toNativeSeparators(folder);
        QVERIFY(QDir().mkpath(dir));
        if (withFile) {
            QFile f(QDir(dir).filePath(u"x.xml"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    QString got;
    try {
        got = folders.GetPathBase(u"x.xml"_s);
    } catch (const RanvekoError &e) {
        got = e.message();
    }
    const auto native = [&](const QString &relative) { return root + QDir::toNativeSeparators(relative); };
    // A result ending in / is a folder relative to the prefix, except docs/, which means the
    // per-user folder. Any other result is a message.
    QString expected = result == u"docs/" ? perUser + u"x.xml"_s
                       : result.endsWith(u'/') ? native(result) + u"x.xml"_s
                                               : result;
    expected.replace(u"(setting/x.xml)"_s, u"("_s + native(u"setting/x.xml"_s) + u")"_s);
    expected.replace(u"(share/ranveko/x.xml)"_s, u"("_s + native(u"share/ranveko/x.xml"_s) + u")"_s);
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TstFolders)
#include "tst_folders.moc"
