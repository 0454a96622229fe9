#pragma once

#include "CatalogBuilder.h"
#include "data/uPDB.h"

#include <QMap>
#include <QSqlError>
#include <QString>
#include <QtTest>

#include <memory>

// Fails the test with the driver's error when a query does not run.
#define KVERIFY_SQL(query, ok) QVERIFY2((ok), qPrintable((query).lastError().text()))

namespace TestSupport {

// A file's bytes, empty when it cannot be read.
QByteArray ReadBytes(const QString& path);
// Writes bytes as the whole file; fails the running test when it cannot.
void WriteBytes(const QString& path, const QByteArray& bytes);

// Writes files (name relative to dir -> bytes), creating folders as needed.
void WriteFiles(const QString& dir, const QMap<QString, QByteArray>& files);

// Writes the given source files (name -> UTF-8 text; a name under "images/" or "picture/" may hold bytes)
// into dir/source and builds a catalogue into dir/catalog; returns the catalogue folder ("/"-terminated).
QString BuildFixture(const QString& dir, const QMap<QString, QByteArray>& files,
                     const BuildOptions& options = {});

// The catalogue built into catalog ("/"-terminated) opened on the embedded engine as the program opens it.
std::unique_ptr<TpDB> OpenCatalog(const QString& catalog);

// A small catalogue of every kind of row, shared by tests that need ordinary content.
QMap<QString, QByteArray> SmallCatalogSource();
// The small catalogue with technical data: sizes around 600/65R28 (size 1: 1550 x 600 mm, three load rows) on
// the same and other rims, a few of them within the replacement finder's tolerances.
QMap<QString, QByteArray> TechnicalCatalogSource();

// Lines joined by "\n" with tabs written as "|": keeps fixtures readable in test code.
QByteArray Rows(std::initializer_list<const char*> lines);

} // namespace TestSupport
