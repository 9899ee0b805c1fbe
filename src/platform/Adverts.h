#pragma once
#include <memory>
#include <string>

namespace platform {

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void load() = 0; // with a default request
    virtual bool isLoaded() const = 0;
    virtual void show() = 0; // a shown advert is no longer loaded
};

class AdService {
  public:
    virtual ~AdService() = default;
    virtual std::unique_ptr<InterstitialAd> create(const std::string& unitId) = 0;
    // Called once per frame with unscaled time (adverts load while the game is paused).
    virtual void update(double unscaledTime) = 0;
    // True while a shown advert covers the screen.
    virtual bool isShowing() const = 0;
    virtual void closeShown() = 0;
};

// Stands in for a network advert service: an advert reports loaded `loadDelay`
// seconds after its load request; an empty unit identifier never loads.
class LocalAdService : public AdService {
  public:
    // A shown advert ignores closing for this long: a press that soon cannot be a reaction
    // to it (seeing something new takes about a quarter of a second, a tap a tenth more),
    // so it was meant for the menu the advert came up over.
    static constexpr double kCloseGuard = 0.4;

    explicit LocalAdService(double loadDelay = 1.0) : loadDelay_(loadDelay) {}
    std::unique_ptr<InterstitialAd> create(const std::string& unitId) override;
    void update(double unscaledTime) override { now_ = unscaledTime; }
    bool isShowing() const override { return showing_; }
    void closeShown() override;
    int shownCount() const { return shownCount_; }

  private:
    friend class LocalInterstitial;
    double loadDelay_;
    double now_ = 0.0;
    double shownAt_ = 0.0;
    bool showing_ = false;
    int shownCount_ = 0;
};

} // namespace platform
