/*
 * Out-of-line constructors of the finalised-queue exception and of the thread running its given
 * body.
 */
#include "log/uThreadUtilities.h"

namespace brevak {

EThreadStackFinalized::EThreadStackFinalized() : std::runtime_error("Stack is finalized") {}

TSimpleThread::TSimpleThread(TThreadExecuteEvent executeEvent)
    : FExecuteEvent(std::move(executeEvent)), FThread([this] {
        if (FExecuteEvent) FExecuteEvent(*this);
      }) {}

}  // namespace brevak
