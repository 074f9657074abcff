#pragma once

#include "core/document/OwnedFile.h"

#include <QString>
#include <QStringList>

class Folders;
class Table;

// The template list and the template lines that every templates window
// shows: loaded once, each file by itself, and written back once.
class TemplateStore
{
public:
    static inline const QString ListFile = QStringLiteral("ranveko_vedaz_OsnShab.xml");
    static inline const QString LinesFile = QStringLiteral("ranveko_vedaz_VspomShab.xml");

    TemplateStore(Table &CDMainShab, Table &CDShab) : m_list(CDMainShab), m_lines(CDShab) {}

    bool isLoaded() const { return m_loaded; }
    // The first window loads; later ones find the tables as they are. Each
    // file is looked up and read on its own. A damaged file leaves its table
    // empty (see TableFile::openOwn); one found nowhere leaves it unbound.
    // A file another running copy holds is opened as `ask` says: read only
    // leaves its table unbound. Returns the failures' messages; none loaded
    // (and none asked again) when the user chose not to open one, in which
    // case `declined` is set.
    QStringList load(const Folders &folders, const OwnedFile::Ask &ask = {}, bool *declined = nullptr);
    // Writes both tables to the user data folder, each file before its log is
    // merged; a failed write keeps that table's log and name and throws.
    // Nothing is written when either file may not be written here.
    void save(const Folders &folders);
    // The files of save() that another program wrote after they were read
    // or written here.
    QStringList changedOnDisk(const Folders &folders) const;
    const OwnedFile &listFile() const { return m_listFile; }
    const OwnedFile &linesFile() const { return m_linesFile; }
    // Before the tables close at the end: a table left unbound by its load
    // but that the user has since filled is bound to its user data file.
    void bindFilled();

private:
    void saveOne(Table &t, OwnedFile &file, const QString &path);

    Table &m_list;
    Table &m_lines;
    bool m_loaded = false;
    QString m_listFallback;
    QString m_linesFallback;
    OwnedFile m_listFile;
    OwnedFile m_linesFile;
};
