#pragma once

#include <QString>

class TpDB;

// One line per kind of content the catalogue holds: makers, patterns, sizes, stored pictures.
QString CatalogSummary(TpDB& db);
