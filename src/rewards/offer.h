// One partner offer of the "Tasks" catalogue, as the offer wall shows it.
#pragma once

#include <string>

struct offer {
    offer() = default;
    offer(std::string ID, std::string Name, std::string url, std::string Link, int dimonds)
        : id(std::move(ID)),
          _name(std::move(Name)),
          url(std::move(url)),
          link(std::move(Link)),
          dimonds(dimonds) {}

    // ItemId.
    std::string id;
    // DisplayName.
    std::string _name;
    // ItemImageUrl: the picture.
    std::string url;
    // Description: the link opened when the offer is taken.
    std::string link;
    // The "LC" price: the reward.
    int dimonds = 0;
};
