#include "platform/log/Log.h"
int main() {
    Platform::Log::Info("vantrel: starting");
    return 0;
}
