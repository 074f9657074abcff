#include "VedazDocument.h"

#include "Recovery.h"
#include "core/common/Error.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

VedazDocument::VedazDocument(Table &CDSVedaz, SettingsStore &store, const Folders &folders)
    : m_table(CDSVedaz), m_store(store), m_folders(folders)
{
}

void VedazDocument::LoadColor()
{
    const QString &key = Registry::ProgramKey;
    VedazSettings s;
    s.ColStr1 = m_store.readInteger(key, Registry::Kol1List, s.ColStr1);
    s.ColStr2 = m_store.readInteger(key, Registry::Kol2List, s.ColStr2);
    s.ColorRGB11 = quint32(m_store.readInteger(key, Registry::Color1, qint32(s.ColorRGB11)));
    s.ColorRGB12 = quint32(m_store.readInteger(key, Registry::Color2, qint32(s.ColorRGB12)));
    s.ColStrACAD = QString::number(m_store.readInteger(key, Registry::KolStrACAD, 65));
    s.ColStrWORD = QString::number(m_store.readInteger(key, Registry::KolStrWord, 55));
    settings = s;
}

void VedazDocument::ReadPath_speh()
{
    if (const auto v = m_store.readString(Registry::ParentKey, Registry::Path_speh))
        path_vedaz = *v;
}

void VedazDocument::LoadPath_speh()
{
    m_store.writeString(Registry::ParentKey, Registry::Path_speh, path_vedaz);
}

bool VedazDocument::hasUnsavedChanges() const
{
    return m_table.isActive() && (m_table.changeCount() > 0 || m_table.state() != Table::State::Browse);
}

bool VedazDocument::wouldLoseLines() const
{
    return m_table.fileName().isEmpty() && hasUnsavedChanges() && m_table.recordCount() > 0;
}

QString VedazDocument::closeQuestionText() const
{
    return u"Сохранить сделанные изменения ("_s + QString::number(m_table.changeCount())
           + u") перед закрытием файла "_s + m_table.fileName() + u"?\r\n"_s;
}

void VedazDocument::leave()
{
    // what is still being typed belongs to the document being left
    if (m_table.isActive())
        m_table.checkBrowseMode();
    m_table.close();
}

void VedazDocument::newDocument()
{
    leave();
    m_file.release();
    m_table.setFileName(NewName);
    m_table.createDataSet();
}

void VedazDocument::open(const QString &path, const QString &startFolder, Access access)
{
    // The file is read and fitted to the document's fields before the
    // current document is left: a file that is no specification leaves it
    // open as it was.
    Table read(u"CDSVedazRead"_s);
    read.setFields(m_table.fields());
    try {
        read.loadPacket(TableFile::read(path));
    } catch (const RanvekoError &e) {
        if (e.message().contains(QDir::toNativeSeparators(path)))
            throw;
        throw RanvekoError(u"Файл \"%1\" не является файлом спецификации: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                                  e.message()));
    }
    leave();
    m_table.setFileName(QString());
    m_table.loadPacket(read.packet(true));
    m_table.open();
    if (m_file.opened(path, access))
        m_table.setFileName(path);
    path_vedaz = startFolder;
    FilName = path;
}

void VedazDocument::restore(const DataPacket &packet, const QString &original)
{
    // a copy that does not fit leaves the current document as it is
    Table fits(u"CDSVedazRestored"_s);
    fits.setFields(m_table.fields());
    fits.loadPacket(packet);
    leave();
    // the views hear of the document once it has its name
    Table::Batch batch(m_table);
    RecoveryStore::restore(m_table, packet, QString());
    m_file.release();
    if (original.isEmpty() || QFileInfo(original).isRelative()) {
        // unbound, or the new document's bare name: nothing on disk to hold
        m_table.setFileName(original);
        return;
    }
    const QString path = QFileInfo(original).absoluteFilePath();
    // what is on disk now is what a later save would write over knowingly;
    // another copy holding the file leaves it read only here
    if (m_file.opened(path, m_file.heldElsewhere(path) ? Access::ReadOnly : Access::Own))
        m_table.setFileName(path);
    FilName = path;
}

void VedazDocument::saveTo(const QString &path)
{
    m_table.checkBrowseMode();
    m_table.setFileName(path);
    m_table.saveMerged(path);
    m_file.written(path);
}

bool VedazDocument::changedOnDisk(const QString &path) const
{
    // only the bound file is written back; a read-only one never is
    return QFileInfo(m_table.fileName()).absoluteFilePath() == m_file.stampedPath() && m_file.changedOnDisk(path);
}

void VedazDocument::saveAs(const QString &path)
{
    saveTo(path);
}

QString VedazDocument::quickSavePath() const
{
    return m_folders.objectsFolder() + CopyName;
}

void VedazDocument::quickSave()
{
    saveTo(quickSavePath());
}

void VedazDocument::closeQuestionSave(const QString &path)
{
    saveTo(path);
    LoadPath_speh();
}

void VedazDocument::discardChanges()
{
    if (!m_table.isActive())
        return;
    m_table.cancel();
    m_table.cancelUpdates();
}
