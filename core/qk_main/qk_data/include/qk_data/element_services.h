// The element services of the kernel: how the communicators of the kernel
// reach the data elements and the value memory of the engine that runs
// them (qk_core/host.h). The data element module installs them as the
// process's services when it starts (qk_data::Init_).
//
// The value memory indexes of the communicators' lists name records of
// the engine whose driver entries and remote sections made the
// communicators: each maker gives its communicator its engine
// (CDataCommunicator::ValueMemory), so that in a project of several
// modules every index resolves in its own module's memory. The makers
// also attach their engine when they make a communicator and detach it
// when they release it: the attached engine answers for communicators
// made without one.
//
// Ownership: the services are one object of the process; they borrow the
// engine and the elements. Threads: the kernel calls them on the GUI
// thread; Attach and Detach may come from any thread (the engine is kept
// in an atomic). Errors: StoreValue answers false with the element's
// message; lookups answer null.
#pragma once

#include <atomic>

#include "qk/types.h"
#include "qk_core/host.h"

namespace qk_expr {
class CExpressionEngine;
}

namespace qk_data {

using qk::DWORD;
using qk::INT;

class CDataElementServices final : public qk_core::CElementServices {
 public:
  // The attached engine's record (a communicator without an engine of its
  // own), or the given engine's.
  qk_core::CCommunicatedValue* ValueMemGetC2(DWORD memIndex) override;
  qk_core::CCommunicatedValue* ValueMemGetC2Of(qk_expr::CExpressionEngine* engine, DWORD memIndex) override;
  // The element's data event for the index (code 7 time-out, 8
  // communicated with the error code).
  void NotifyDataEvent(qk_expr::CDataElement* element, DWORD event, INT index, DWORD code) override;
  // Through the element's internal store, as input from a data source.
  bool StoreValue(qk_expr::CDataElement* element, INT index, qk_def::TValue& value, DWORD errHigh,
                  char* err) override;
  // A run of collected inputs stored and their events raised through the
  // two operations above, called directly.
  DWORD StoreInputs(qk_core::TCollectedInput* run, DWORD count, DWORD errHigh, char* err) override;
  void DisplayName(qk_expr::CDataElement* element, INT index, DWORD high, char* text) override;
  void AppendSpaceAndName(qk_expr::CDataElement* element, DWORD high, char* text) override;
  // The channel named by the decimal number in the section, when it is a
  // channel the kernel reads (an input or bidirectional one): the value
  // record of its read area.
  qk_core::CCommunicatedValue* FindReadableChannel(qk_expr::CIdSection* section, DWORD channel) override;
  // The read area's record of a communicated value element (as its
  // GetPValue gives its value) and the element's communicator.
  qk_core::CCommunicatedValue* CommunicatedValue(qk_expr::CDataElement* element, INT index) override;
  qk_core::CDataCommunicator* Communicator(qk_expr::CDataElement* element) override;

  // The engine whose value memory the indexes name (null: none).
  void Attach(qk_expr::CExpressionEngine* engine);
  // Forgets the engine if it is the attached one.
  void Detach(qk_expr::CExpressionEngine* engine);
  qk_expr::CExpressionEngine* Engine() const { return engine_.load(); }

 private:
  std::atomic<qk_expr::CExpressionEngine*> engine_{nullptr};
};

// The process's element services of this module.
CDataElementServices& DataElementServices();

}  // namespace qk_data
