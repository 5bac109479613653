#pragma once
#include "platform/report/reporttemplate.h"

class QByteArray;

// Reads and writes report templates. ".rmf" and ".rls" files hold the same XML:
//   <report version="1">
//     <page paper="A4" width="2100" height="2970" orientation="portrait"
//           left="100" top="100" right="100" bottom="100"/>
//     <variable name="dwmc"/>
//     <dialog ...>...</dialog>     the dialog page, when the report has one (see DialogPage)
//     <band type="GroupHeader" height="80" group="[货名]">
//       <text name="t1" x="0" y="0" w="400" h="60" text="货名：[货名]" align="left|vcenter"
//             wrap="0" fit="grow" decimals="-1" borders="left|top|right|bottom" linewidth="3"
//             font="WenQuanYi Micro Hei" size="10" bold="0" italic="0" underline="0"/>
//       <line name="l1" x="0" y="70" w="1900" h="0" linewidth="3"/>
//       <picture name="p1" x="0" y="0" w="300" h="300" field="照片" file="" keepaspect="1"
//                borders="" linewidth="3"/>
//       <barcode name="b1" x="0" y="0" w="600" h="200" linewidth="3" borders="" type="code128"
//                text="[单号]" showtext="1" font="WenQuanYi Micro Hei"/>
//       <chart name="c1" ... type="bar" values="[净重]" labels="[货名]" decimals="2" font=".." size="8"/>
//       <richtext name="r1" ... text="&lt;b&gt;[车号]&lt;/b&gt;" decimals="-1" font=".." size=".." bold=..
//                 italic=.. underline=../>   (fit="shrink" as for text)
//       <checkbox name="k1" ... text="[已付]"/>
//       <diagonal name="d1" x="0" y="0" w="300" h="100" linewidth="3" up="0" style="dash"/>
//       <angled name="a1" ... text="作废" align="hcenter|vcenter" angle="30" wrap="0" decimals="-1"
//               font=".." size=".." bold=".." italic=".." underline=".."/>
//     </band>
//   </report>
// A line runs from (x, y) to (x + w, y + h). Every attribute is written; on reading, a missing
// attribute takes its default; a text without `fit` (a file older than it) shrinks in a ticket
// (".rmf", judged by the file name `out` carries) and grows in a list. An element of another
// kind inside a band is kept as it is (an Unknown object) and written back unchanged. A damaged
// dialog page does not make the file damaged: its whole controls are kept and what was left out
// is in the page's `damage`.
namespace Report::TemplateIo {
// False with a message (file, line and what is wrong) when the file is missing or damaged.
bool load(const QString& path, Template* out, QString* error);
bool fromXml(const QByteArray& xml, Template* out, QString* error);
QByteArray toXml(const Template& t);
// Writes the whole file or nothing (the old file stays when writing fails).
bool save(const Template& t, const QString& path, QString* error);
}
