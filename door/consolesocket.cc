/*
 * Offers the node's console socket, with a callback that describes the current caller.
 */
#include "door/consolesocket.h"

#include "console/attach.h"
#include "door/doorstate.h"
#include "door/status.h"

void OfferSysopConsole() {
  // The node number is read now, the rest afresh at each callback.
  ConsoleOfferSocket(Door.NodeNumber, [] {
    NodeState state;
    state.caller = Door.UserName;
    state.minutesLeft = TimeLeft();
    state.doing = Door.InChat ? "chatting with the sysop" : Door.Activity;
    return state;
  });
}
