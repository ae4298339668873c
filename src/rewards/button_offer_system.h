// One row of the offer wall: the offer's picture, name and reward; tapping it takes the offer.
//
// The scene provides (in the row template): `img` (keeps its template picture until a download
// replaces it), `Name`, `dimonds` (labels) and optionally `button` (bound at start to OpenLink).
//
// Decisions:
//  - The picture is downloaded through the web requests and decoded (PNG or JPEG) within
//    kPictureLimits; a failed download, an answer that is not a picture, or one past the limits
//    keeps the template picture and logs a warning naming the offer.
//  - The link opens only when its scheme is https; any other link is not opened (a warning), and
//    the take otherwise goes on as usual (recorded, credited, row removed).
//  - The reward is credited through the wallet with the source "offer:<id>", which the server
//    pays once per account.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/picture.h"
#include "framework/ui_component.h"
#include "rewards/offer.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

class ButtonOfferSystem : public Engine::Component {
  public:
    static constexpr Engine::PictureLimits kPictureLimits{512u * 1024u, 1024};

    struct offer offer;
    Engine::Image* img = nullptr;
    Engine::Text* Name = nullptr;
    Engine::Text* dimonds = nullptr;
    Engine::Button* button = nullptr;

    // Keeps the offer, starts loading its picture and writes the labels.
    void setup(const struct offer& offer);
    // Takes the offer: records it, opens its link, credits its reward, removes the row.
    void OpenLink();

    // Gives the row's parts the automation ids "<base>/img", "<base>/Name", "<base>/dimonds".
    void TagParts(const std::string& base);
    // The picture has been replaced by the downloaded one.
    bool PictureLoaded() const { return pictureLoaded; }

  protected:
    void Start() override;

  private:
    void LoadPicture();
    void KeepTemplatePicture(const std::string& why);

    bool pictureLoaded = false;
    Tavik::GuardedSetting<Engine::Image> imageGuard;
};
