#pragma once
// libcurl's global state for the whole program: initialised once at start, cleaned up after the
// last user. Hold a CurlGlobal for as long as any thread may use libcurl (the owner of the
// download jobs holds one and joins its workers before it goes). Thread-safe: the first holder
// initialises, the last one to go cleans up.
class CurlGlobal {
public:
    CurlGlobal();
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;

    // Whether libcurl's global initialisation succeeded; build no curl job when false.
    bool Ok() const { return ok_; }

private:
    bool ok_;
};
