#include "weylan/packaging/commands/forms/packagingcommands.h"

#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/unitdm.h"
#include "weylan/packaging/commands/archive.h"
#include "weylan/packaging/commands/forms/outfile.h"
#include "weylan/packaging/commands/reportprogram.h"

void ConnectPackagingCommands(TFrmMain& main)
{
    main.setCommand(QStringLiteral("TFmoutfile_product"),
                    [&main] { OpenImporter(PackImport::Member::Products, &main); });
    for (const PackArchive::Archive& a : PackArchive::archives())
        main.setCommand(a.command, [t = a.table] { PackArchive::RunMove(DM->mainConnect, t); });
    main.setCommand(QStringLiteral("DeleteMarkedDeliveryNotes"),
                    [] { PackArchive::RunDelete(DM->mainConnect, PackArchive::Deletion::Marked); });
    main.setCommand(QStringLiteral("ClearDeliveryNotes"),
                    [] { PackArchive::RunDelete(DM->mainConnect, PackArchive::Deletion::All); });
    for (const char* entry : {"ReportProgram1", "ReportProgram2"})
        main.setCommand(QString::fromLatin1(entry), [] { ReportProgram::Start(); });
}
