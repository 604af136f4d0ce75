#pragma once
// The door's side of the console socket (console/attach.h): offered once the node and
// the caller are known, with what a listing of the nodes shows about this one.

// Offers this node's console to a sysop who attaches later (brogh-console).
void OfferSysopConsole();
