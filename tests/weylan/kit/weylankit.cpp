/*
 * Sets up and tears down the program's process-wide state around one test. ResetSharedValues puts
 * every global connection, login, screen and station value back to its start value. WeylanFixture
 * then builds a new data module and opens its main connection on a fresh test database, and its
 * hand-off connection on a fresh SQLite file when asked. ok() turns true only when every requested
 * connection opened. A failed open is not thrown on; its message is kept in error().
 */
#include "tests/weylan/kit/weylankit.h"

#include "platform/db/dberror.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QTemporaryDir>

void ResetSharedValues()
{
    DbServerName.clear();
    DbDatabaseName.clear();
    DbUserName.clear();
    DbPassword.clear();
    DbType = QStringLiteral("2");
    ScaleMode = QStringLiteral("1");
    HandoffDbPath.clear();
    ThisSoftNo.clear();
    ThisSoftName.clear();
    ThisSoftType.clear();
    ThisSoftUnit.clear();
    ThisSoftComm = 0;
    DbConnected = false;
    CurOpNo.clear();
    CurOpName.clear();
    CurOpPwd.clear();
    CurRights.clear();
    LoginOk = false;
    CurTable.clear();
    CurOrderField.clear();
    CurWhere.clear();
    CurOrderSuffix.clear();
    FieldNames.clear();
    FieldCaptions.clear();
    StationConfig = TjlNodeStruct();
    ResetTermination();
}

WeylanFixture::WeylanFixture(bool connectMain, bool connectHandoff)
{
    ResetSharedValues();
    // Any data module left by an earlier fixture is deleted first, so each test gets a new one.
    delete DM;
    DM = new TDM();
    m_db = std::make_unique<TestDatabase>();
    if (!m_db->ok()) {
        m_error = m_db->error();
        return;
    }
    try {
        if (connectMain) {
            DM->mainConnect.setConnectionString(m_db->connectionString());
            DM->mainConnect.open();
        }
        if (connectHandoff) {
            m_handoff = std::make_unique<TestDatabase>(TestDatabase::Kind::Handoff, DbKind::Sqlite);
            DM->LocConnect.setConnectionString(m_handoff->connectionString());
            DM->LocConnect.open();
        }
        m_ok = true;
    } catch (const DbError& e) {
        m_error = e.message();
    }
}

WeylanFixture::~WeylanFixture()
{
    delete DM;
    // Nulling DM keeps the next fixture's delete from touching freed memory.
    DM = nullptr;
    ResetSharedValues();
}
