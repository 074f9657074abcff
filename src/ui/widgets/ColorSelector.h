#pragma once

#include <QToolButton>

class Prompter;
class QFrame;

// A colour button with a palette that stays open after a choice:
// "Автоматически" (black), forty swatches with their values as hints, and
// "Больше цветов" for the system colour dialog. Colours are 0x00BBGGRR.
class ColorSelector : public QToolButton
{
    Q_OBJECT

public:
    ColorSelector(Prompter &prompter, QWidget *parent = nullptr);

    quint32 color() const { return m_color; }
    void setColor(quint32 bgr);
    QFrame *palettePopup() const { return m_popup; }
    void choose(quint32 bgr); // as a click in the palette does

    static QColor toQColor(quint32 bgr);
    static quint32 fromQColor(const QColor &c);
    // The swatches in palette order, with their hints.
    static QList<std::pair<quint32, QString>> swatches();

Q_SIGNALS:
    void colorChosen(quint32 bgr);

private:
    void openPalette();
    void chooseMore();

    Prompter &m_prompter;
    quint32 m_color = 0;
    QFrame *m_popup;
};
