/*
 * Takes the chat base address from Transport::apiBaseUrl, unchanged.
 */
#include "Server/ChatSession.h"

#include "Server/Transport.h"

QString chatBaseUrl()
{
    return Transport::apiBaseUrl();
}
