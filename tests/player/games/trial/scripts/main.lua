-- The trial game: a title screen for half a second, then the 3D scene with a line of text
-- over it. Its life-cycle functions are the ones it needs; the engine skips the others.
require "core.values"
local layout = require "game.layout"
local settings = require "game.settings"
local title = require "game.title"
local world = require "game.world"

local frames = 0
local game

function main()
    settings.load()
    local director = ui.Director:getInstance()
    local size = director:getVisibleSize()
    game = ui.GameScene:create()
    game:getUICamera():setEyeXY(size.width / 2, size.height / 2)
    title.show(game, size, settings.runs)
    director:runWithScene(game)
    log("trial: title", size.width, size.height)
end

function Update()
    frames = frames + 1
    if frames == math.floor(layout.title.seconds * 60) then
        title.hide()
        world.build()
        local hud = ui.Node:create()
        game:addToRenderGroup(hud, 100)
        hud:addChild(title.label("run " .. settings.runs, layout.hud))
    end
end

function LateUpdate() end
function FixedUpdate() end

opentolualibs()
