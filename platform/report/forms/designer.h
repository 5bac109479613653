#pragma once
#include "platform/report/reporttemplate.h"

#include <QDialog>

class DesignCanvas;
class ObjectProperties;
class QLabel;
class QLineEdit;
class QListWidget;

// The report designer: a window on one template (the caller's; no copy is kept). Bands and
// their objects are placed and moved on the canvas, their properties edited in the panel;
// the dataset's fields and the report variables are listed (double-click puts a field or
// variable text on the selected band). Save writes the template's file, save as another.
// Closing with unsaved changes asks whether to save.
class Designer : public QDialog {
    Q_OBJECT
public:
    Designer(Report::Template* t, const QStringList& fields, const QStringList& variables,
             QWidget* parent = nullptr);
    // Opens the designer modally on the template.
    static int design(Report::Template* t, const QStringList& fields, const QStringList& variables,
                      QWidget* parent = nullptr);

    DesignCanvas* canvas() const { return m_canvas; }
    ObjectProperties* properties() const { return m_props; }
    bool isModified() const { return m_modified; }

    // The commands of the tool bar.
    bool save();                       // asks for a name when the template has none
    bool saveAs(const QString& path);
    void pageSetup();
    int addBand(Report::BandType type); // index of the new band, in its place in the band order
    void deleteBand();
    // Adds an object to the selected band (the first detail band, else the first band, when
    // none is selected) and selects it; its index, -1 when there is no band.
    int addObject(Report::ObjectKind kind, const QString& text = QString());
    int addField(const QString& name);
    void deleteObject();
    void addVariable(const QString& name);
    // Edits the dialog page shown before the report runs (DialogPageEditor).
    void editDialogPage();

protected:
    void done(int r) override;

private:
    void buildToolBar(class QVBoxLayout* layout);
    void selectionChanged();
    void edited();
    void updateTitle();
    void listDialogVariables();
    void failed(const QString& error);
    int targetBand() const;

    Report::Template* m_t;
    DesignCanvas* m_canvas;
    ObjectProperties* m_props;
    QListWidget* m_fields;
    QListWidget* m_variables;
    QLineEdit* m_newVariable;
    bool m_modified = false;
};
