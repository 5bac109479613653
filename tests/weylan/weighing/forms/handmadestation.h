#pragma once
// A station set up by hand, for the port setups' tests (what a save changes on it: StoredState).
#include "platform/base/textcodec.h"
#include "tests/testkit/storedstate.h"

#include <QStringList>

// A station set up by hand over the years: key names in any case, comments, quoted texts, a
// port this machine does not have, numbers written as "050" or "$02", values the screen's
// controls cannot hold (a byte of 300, a format 2, a parity "n"), empty entries, missing keys
// and keys the system does not know.
inline const char* const kHandMadeConfig =
    "; 一号磅房: set up by the engineer\r\n"
    "[sysset]\r\ndecimal=0\r\n"
    "[SYSPORT]\r\n"
    "port = \"/dev/ttyWEY9\"\r\nPROTOCL=2400,even,7,1\r\ntimeout=050\r\nreadnum=03\r\ngybbh1=\"A'1\"\r\ngybbh2=\r\n"
    "Port2=\" COM2 ; spare line\"\r\nProtocl2=9600,n,8,1.5\r\nTimeOut2=60\r\nReadNum2=3\r\n"
    "Port3=COM3\r\nProtocl3=19200,None,8,1\r\nTimeOut3=100\r\nReadNum3=7\r\n"
    "Port4=COM4\r\nProtocl4=9600,None,8,1,x\r\nTimeOut4=\r\nReadNum4=x\r\n"
    "Port5=COM5\r\nProtocl5=9600,None,8,1\r\nPort6=COM6\r\nProtocl6=4800,Odd,7,2\r\n"
    "Extra=kept\r\n"
    "\r\n"
    "[DataFormat]\r\n"
    "ReceiveNumber=012\r\nStartTag=$02\r\nSpaceNumber=1\r\nValidNumber=300\r\nStoreFormat=0\r\nSerial=1\r\n"
    "receivenumber2=12\r\nStartTag2=61\r\nSpaceNumber2=\r\nValidNumber2=7\r\nStoreFormat2=2\r\nSerial2=5\r\n"
    "ReceiveNumber3=8\r\nStartTag3=9\r\nSpaceNumber3=4\r\nValidNumber3=8\r\nStoreFormat3=0\r\nSerial3=0\r\n"
    "ValidNumber4=6\r\n"
    "intime=\"300\"\r\nouttime=400\r\nintime2=500\r\n"
    "[DB]\r\ntype=2\r\nmeter1=耀华3190\r\nMeter2=托利多8142\r\n";

// The lines of `after` that `before` does not have, and how many of its own lines `before` lost.
inline QStringList AddedLines(const QByteArray& before, const QByteArray& after, int* removed)
{
    QStringList was = QString::fromUtf8(before).split(QStringLiteral("\r\n"));
    QStringList added;
    for (const QString& l : QString::fromUtf8(after).split(QStringLiteral("\r\n")))
        if (!was.removeOne(l))
            added << l;
    *removed = int(was.size());
    return added;
}

// The LocPara.ini of an older station (in GB18030): its scale mode ("1", "2") and its four
// device switches ("1" on, "0" off), keys in any case, one quoted.
inline QByteArray HandMadeLocPara(const QString& mode, const QString& devices)
{
    return TextCodec::toGb18030(QStringLiteral("; 称重站\r\n[db]\r\nType=%1\r\nKH = %2\r\nsx=%2\r\nKzx1=%2\r\nkzx2=\"%2\"\r\n"
                                               "[ThisSoft]\r\nSoftName=一号磅房\r\n")
                                    .arg(mode, devices));
}
