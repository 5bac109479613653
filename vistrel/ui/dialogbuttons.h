#pragma once
class QDialog;
class QDialogButtonBox;

// 确定 (btnOk) and 取消 (btnCancel) of a settings dialog: 确定 runs the dialog's accept() inside
// the handler guard, 取消 rejects.
QDialogButtonBox* okCancelButtons(QDialog* dialog);
