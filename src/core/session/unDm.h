#pragma once

#include "core/data/Table.h"
#include "core/base/BaseSession.h"
#include "core/templates/TemplateStore.h"

#include <QObject>

// The data module: the tables that the windows share, each opened with its
// designed content when the module is created. Windows meet through these
// tables, never through each other.
class TDM : public QObject
{
    Q_OBJECT

public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Posts what is being edited and closes every table under the write-back
    // rule; the first failure is thrown after the others were tried.
    void closeAll();

    Table *const CDSVedaz;
    Table *const CDSShtamp;
    Table *const CDSBase;
    Table *const CDSImp;
    Table *const CDBl;
    Table *const CDMainShab;
    Table *const CDShab;
    Table *const CDKat; // the categories the base and the block offer
    // The base windows that share CDSBase.
    BaseSession baseSession;
    // The template list and lines that every templates window shows.
    TemplateStore templates;
    // The categories' file, held while this copy has the list.
    OwnedFile categoriesFile;
};
