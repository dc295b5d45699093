// What hostsim asks of Tcl that the releases a host may embed, 8.4 to 9.0, spell differently.
// hostsim is built against the system's 8.6; the dialog's tests build it against 8.4, 8.5 and
// 9.0 too (see scripts/tk-versions.sh), so every call that differs goes through here.
#pragma once

#include <tcl.h>

namespace hostsim {

#if TCL_MAJOR_VERSION < 9
// A length or count as Tcl hands it out: int before 9.0, Tcl_Size (a ptrdiff_t) from 9.0 on.
using TclLength = int;
#else
using TclLength = Tcl_Size;
#endif

// Keeps an interpreter's result (and, from 8.5 on, its error state) across an evaluation and
// puts it back when it goes out of scope.
class KeptInterpState {
public:
    explicit KeptInterpState(Tcl_Interp *interp) : interp_(interp) {
#if TCL_MAJOR_VERSION == 8 && TCL_MINOR_VERSION < 5
        Tcl_SaveResult(interp_, &saved_);
#else
        saved_ = Tcl_SaveInterpState(interp_, TCL_OK);
#endif
    }
    ~KeptInterpState() {
#if TCL_MAJOR_VERSION == 8 && TCL_MINOR_VERSION < 5
        Tcl_RestoreResult(interp_, &saved_);
#else
        Tcl_RestoreInterpState(interp_, saved_);
#endif
    }
    KeptInterpState(const KeptInterpState &) = delete;
    KeptInterpState &operator=(const KeptInterpState &) = delete;

private:
    Tcl_Interp *interp_;
#if TCL_MAJOR_VERSION == 8 && TCL_MINOR_VERSION < 5
    Tcl_SavedResult saved_;
#else
    Tcl_InterpState saved_;
#endif
};

// Unwinds every evaluation running in interp, past any catch, with reason as its error (Tcl 8.6
// on). An older Tcl cannot: the error the caller returns unwinds up to the first catch, and the
// program checks for a quit once the evaluation has returned.
inline void unwind_evaluations(Tcl_Interp *interp, const char *reason) {
#if TCL_MAJOR_VERSION > 8 || TCL_MINOR_VERSION >= 6
    Tcl_CancelEval(interp, Tcl_NewStringObj(reason, -1), nullptr, TCL_CANCEL_UNWIND);
#else
    (void)interp;
    (void)reason;
#endif
}

}  // namespace hostsim
