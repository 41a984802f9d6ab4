#pragma once
// Whether a command that lets the window's events run (add, drop, save, extract, a
// drag) is working: every other command is refused until it ends, since the table
// may be changing under it.

namespace editor {

class BusyFlag {
public:
    bool isSet() const { return depth_ > 0; }

    // Marks the editor busy for the life of the object (nested scopes allowed).
    class Scope {
    public:
        explicit Scope(BusyFlag& flag) : flag_(flag) { ++flag_.depth_; }
        ~Scope() { --flag_.depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BusyFlag& flag_;
    };

private:
    int depth_ = 0;
};

}  // namespace editor
