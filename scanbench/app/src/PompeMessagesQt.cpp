#include "app/PompeMessagesQt.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

bool PompeUnMessageQt()
{
    QAbstractEventDispatcher* boucle = QAbstractEventDispatcher::instance();
    return boucle && boucle->processEvents(QEventLoop::AllEvents);
}

void PeintFenetresQt()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
