/*
 * Forwards each advertisement request to whichever host is active at that moment.
 */
#include "AdmobHelper.h"

#include "host/HostRouter.h"

void AdmobHelper::showAd() { dravolin::host::activeHost().showAd(); }
void AdmobHelper::hideAd() { dravolin::host::activeHost().hideAd(); }
void AdmobHelper::showFullAd() { dravolin::host::activeHost().showFullAd(); }
