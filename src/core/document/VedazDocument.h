#pragma once

#include "OwnedFile.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct DataPacket;
class Folders;
class SettingsStore;
class Table;

// Values the main window takes from the settings store at start-up.
struct VedazSettings
{
    int ColStr1 = 23;
    int ColStr2 = 28;
    quint32 ColorRGB11 = 10066329;
    quint32 ColorRGB12 = 10079487;
    QString ColStrACAD = QStringLiteral("65");
    QString ColStrWORD = QStringLiteral("55");
};

// The specification document of the main window: its file commands over the
// document table, and the window's remembered names and folders.
class VedazDocument
{
public:
    static inline const QString NewName = QStringLiteral("Новый.sxml");
    static inline const QString CopyName = QStringLiteral("ranveko_vedaz_Kopiay.sxml");
    static inline const QString DefaultFilName = QStringLiteral("Cпецификация.sxml"); // Latin "C" first

    VedazDocument(Table &CDSVedaz, SettingsStore &store, const Folders &folders);

    Table &table() const { return m_table; }
    const Folders &folders() const { return m_folders; }

    QString FilName = DefaultFilName;
    QString path_vedaz;
    VedazSettings settings;

    void LoadColor();
    void ReadPath_speh();
    void LoadPath_speh();

    // Lines that would be lost when the document is left: an unbound
    // document with pending changes keeps them nowhere else.
    bool wouldLoseLines() const;
    bool hasUnsavedChanges() const;
    QString closeQuestionText() const;

    void newDocument();
    // How a file another running copy holds is opened: as ours, taken from
    // the other copy, or read only (bound to no file, so nothing is written
    // over it; a save asks for a name).
    using Access = OwnedFile::Access;
    // Another running copy that holds `path`, if one does.
    std::optional<FileOwner::Holder> heldElsewhere(const QString &path) const { return m_file.heldElsewhere(path); }
    // Leaves the current document and opens `path`; `startFolder` (where the
    // open dialog started) becomes the drawings' folder.
    void open(const QString &path, const QString &startFolder, Access access = Access::Own);
    // The file a read-only document was opened from; empty otherwise.
    QString readOnlyFile() const { return m_file.readOnlyFile(); }
    // `path` is the bound file and another program wrote it after it was
    // read or saved here: writing over it would lose what that program wrote.
    bool changedOnDisk(const QString &path) const;
    // A recovery copy of a specification that was being edited when the
    // program ended abnormally: the current document is left, the copy's
    // lines become the document, bound to `original` (unless another running
    // copy holds it: then read only) and changed, so that the user decides
    // where they are saved.
    void restore(const DataPacket &packet, const QString &original);
    void saveAs(const QString &path);
    QString quickSavePath() const;
    void quickSave();
    void closeQuestionSave(const QString &path);
    void discardChanges();

private:
    void leave();
    void saveTo(const QString &path);

    Table &m_table;
    SettingsStore &m_store;
    const Folders &m_folders;
    OwnedFile m_file; // the bound file, or the one opened read only
};
