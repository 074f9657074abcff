#pragma once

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
    // Returns the failures' messages.
    QStringList load(const Folders &folders);
    // Writes both tables to the user data folder, each file before its log is
    // merged; a failed write keeps that table's log and name and throws.
    void save(const Folders &folders);
    // Before the tables close at the end: a table left unbound by its load
    // but that the user has since filled is bound to its user data file.
    void bindFilled();

private:
    void saveOne(Table &t, const QString &path);

    Table &m_list;
    Table &m_lines;
    bool m_loaded = false;
    QString m_listFallback;
    QString m_linesFallback;
};
