#pragma once

#include <QLabel>

// A short-lived message at the bottom right of a window, shown on the window
// whose command it reports; several stack upwards. It closes itself after
// `milliseconds`.
class Notification : public QLabel
{
    Q_OBJECT

public:
    static Notification *show(QWidget *host, const QString &html, int milliseconds = 3000);
    static QString savedHtml(); // "Успешно сохранено", marked as a success
    // A plain message with the information picture.
    static QString textHtml(const QString &text);

private:
    Notification(QWidget *host, const QString &html);
    static void arrange(QWidget *host);
};
