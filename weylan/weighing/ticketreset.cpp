#include "weylan/weighing/ticketreset.h"

QStringList TicketReset::clearedFields(const QString& keepOption)
{
    if (keepOption != QLatin1String("1") && keepOption != QLatin1String("2"))
        return {};
    QStringList f{
        QStringLiteral("db_biahao"), QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"),
        QStringLiteral("db_jinzhong"), QStringLiteral("db_baozhuang"), QStringLiteral("db_lingkou"),
        QStringLiteral("db_jgzl"), QStringLiteral("db_jieshu"), QStringLiteral("db_danjia"),
        QStringLiteral("db_jine"), QStringLiteral("db_yangben"), QStringLiteral("db_ybsl"),
        QStringLiteral("db_djzl"), QStringLiteral("db_hwsl"), QStringLiteral("db_suifen"),
        QStringLiteral("db_hanyu"), QStringLiteral("db_zaze"),
    };
    if (keepOption == QLatin1String("2")) {
        f << QStringLiteral("db_banchi") << QStringLiteral("db_yiewulaibi") << QStringLiteral("db_pinming")
          << QStringLiteral("db_guige") << QStringLiteral("db_pihao") << QStringLiteral("db_ghdw")
          << QStringLiteral("db_ganghao") << QStringLiteral("db_howei") << QStringLiteral("db_thdw")
          << QStringLiteral("db_zxbz") << QStringLiteral("db_beizu") << QStringLiteral("db_jiandu")
          << QStringLiteral("db_sohuyuan") << QStringLiteral("db_jiashiyuan") << QStringLiteral("db_fahoyuan")
          << QStringLiteral("db_ninzen") << QStringLiteral("db_jhdh") << QStringLiteral("db_ranwuhao");
        for (int i = 1; i <= 9; ++i)
            f << QStringLiteral("db_by%1").arg(i);
    }
    return f;
}

QStringList TicketReset::zeroedFields(const QString& keepOption)
{
    if (keepOption != QLatin1String("1") && keepOption != QLatin1String("2"))
        return {};
    return {QStringLiteral("db_hwzl"), QStringLiteral("db_djzl")};
}
