#pragma once
#include "tests/testkit/testdb.h"

#include <QString>

// Catalogs made by a test on the PostgreSQL server of the run, dropped again by the test.
QString NewCatalogName();
bool CatalogExists(const TestDatabase& on, const QString& catalog);
void DropCatalog(const TestDatabase& on, const QString& catalog);
// The first value of a statement run on another catalog of the same server.
QString ScalarIn(const TestDatabase& on, const QString& catalog, const QString& sql);
// The first value of a statement run on an embedded database file.
QString ScalarInFile(const QString& file, const QString& sql);
