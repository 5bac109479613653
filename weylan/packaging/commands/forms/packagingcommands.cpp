/*
 * Registers the packaging commands on the main window and lists them under two groups: the line
 * (包装线) and its data transfer (包装线数据转存). The product file import opens the importer for products.
 * One archive command is added per entry of PackArchive::archives(), and the marked and full
 * delivery-note deletions follow. Two entries start the outside report program. Each command runs
 * on DM->mainConnect when invoked, not at registration.
 */
#include "weylan/packaging/commands/forms/packagingcommands.h"

#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/unitdm.h"
#include "weylan/packaging/commands/archive.h"
#include "weylan/packaging/commands/forms/outfile.h"
#include "weylan/packaging/commands/reportprogram.h"

void ConnectPackagingCommands(TFrmMain& main)
{
    const QString line = QStringLiteral("包装线");
    const QString tables = QStringLiteral("包装线数据转存");
    main.setCommand(QStringLiteral("TFmoutfile_product"),
                    [&main] { OpenImporter(PackImport::Member::Products, &main); });
    main.listCommand(QStringLiteral("TFmoutfile_product"), PackImport::description(PackImport::Member::Products).caption,
                     line);
    for (const PackArchive::Archive& a : PackArchive::archives()) {
        // The table is captured by value, so each command moves the table of its own entry rather
        // than that of a loop variable.
        main.setCommand(a.command, [t = a.table] { PackArchive::RunMove(DM->mainConnect, t); });
        main.listCommand(a.command, QStringLiteral("转存") + a.what, tables);
    }
    main.setCommand(QStringLiteral("DeleteMarkedDeliveryNotes"),
                    [] { PackArchive::RunDelete(DM->mainConnect, PackArchive::Deletion::Marked); });
    main.listCommand(QStringLiteral("DeleteMarkedDeliveryNotes"), QStringLiteral("删除已标记的出货信息"), tables);
    main.setCommand(QStringLiteral("ClearDeliveryNotes"),
                    [] { PackArchive::RunDelete(DM->mainConnect, PackArchive::Deletion::All); });
    main.listCommand(QStringLiteral("ClearDeliveryNotes"), QStringLiteral("清空出货信息"), tables);
    // Both entries start the same program, but only ReportProgram1 is listed.
    for (const char* entry : {"ReportProgram1", "ReportProgram2"})
        main.setCommand(QString::fromLatin1(entry), [] { ReportProgram::Start(); });
    main.listCommand(QStringLiteral("ReportProgram1"), QStringLiteral("外部报表程序"), line);
}
