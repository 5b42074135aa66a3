-- Where the sample's scene puts things, in design points (origin bottom left) and colours.
return {
    group = 100,
    background = {colour = {24, 40, 64}},
    floor = {x = 0, y = 0, width = 1280, height = 140, colour = {70, 130, 60}},
    panel = {x = 760, y = 260, width = 440, height = 300, colour = {210, 110, 40}},
    shake = {seconds = 0.5, strength = 12},
    levelFile = "data/level.json",
}
