#pragma once

#include <QByteArrayView>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// Files that replace their old ones together or not at all, such as one
// image a sheet: each is written into a hidden folder beside them, and only
// commit() moves them over the old files. A failure on any of them, or a set
// dropped before commit(), leaves every old file as it was and none of the
// new ones behind. Failures throw "Cannot create file "%1". %2" naming the
// file the user asked for.
class SaveFileSet
{
public:
    // `folder`: where the files go.
    explicit SaveFileSet(const QString &folder);
    ~SaveFileSet();
    SaveFileSet(const SaveFileSet &) = delete;
    SaveFileSet &operator=(const SaveFileSet &) = delete;

    // The bytes of `path`, a file of the folder.
    void save(const QString &path, QByteArrayView bytes);
    void commit();

private:
    QString staged(qsizetype index) const;

    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_staging;
    QStringList m_targets;
};
