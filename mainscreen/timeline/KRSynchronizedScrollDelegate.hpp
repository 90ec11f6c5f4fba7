#pragma once
// Couples scrollers by a normalised position. Main thread only.

class KRNormalisedScrollDelegate;

class KRSynchronizedScrollDelegate {
public:
    virtual ~KRSynchronizedScrollDelegate() = default;
    virtual void scroller(KRNormalisedScrollDelegate& sender, double position) = 0;
    // False while the coupling itself moves scrollers, so that they do not echo.
    virtual bool shouldNotify() = 0;
};
