#pragma once

#include <QHash>
#include <QWidget>

class QLineEdit;
class Table;

// A picture of the 185 x 55 mm title block with an edit field over each cell
// that a profile field fills; the fields show and edit the current profile.
class TitleBlockEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBlockEditor(Table &profiles, QWidget *parent = nullptr);
    QLineEdit *editFor(const QString &field) const { return m_edits.value(field); }
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

Q_SIGNALS:
    void editFailed(const QString &message);

private:
    QRectF cell(double x1, double y1, double x2, double y2) const; // mm, origin bottom left
    void place(const QString &field, double x1, double y1, double x2, double y2, int maxLength);
    // A smaller font for a text longer than its cell, and the whole text as
    // the tool tip when even the smallest does not hold it.
    static void fit(QLineEdit *e);

    Table &m_table;
    QHash<QString, QLineEdit *> m_edits;
    double m_scale = 4.2; // pixels per millimetre
};
