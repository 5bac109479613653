#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// What choosing a row in the lookup picker gives: the value handed back, the amount of a fee
// row, and whether the picker closes (a finished plan cannot be chosen).
struct PickChoice {
    bool close = false;
    QString result;
    std::optional<double> amount;
    QString message; // shown to the operator when not empty
};

// `value(caption)` reads a column of the chosen row by its caption; it throws when the row has
// no such column, and the choice then keeps the picker open with nothing handed back.
PickChoice ChoosePickRow(const QString& table, const QString& nameField,
                         const std::function<QVariant(const QString& caption)>& value);
