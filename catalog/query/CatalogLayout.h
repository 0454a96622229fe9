#pragma once

#include "PatternQuery.h"

#include <QStringList>

class TpDB;

// The tables of the pattern list statement: every table it joins, in its own order.
QStringList PatternListTables();

// Which of tables hold a column of that name (any case), as the catalogue describes its own tables.
QStringList TablesHoldingColumn(TpDB& db, const QString& column, const QStringList& tables);

// The pattern list form that fits where this catalogue keeps cNM_maker_short and nid_brand.
PatternListForm ReadPatternListForm(TpDB& db);
