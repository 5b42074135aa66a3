-- The sample game's entry script. The host requires it, then calls the life-cycle functions
-- below; each one logs a "trace:" line, so the run shows the game's whole life.
local Vector3 = require "core.vector3"
local greeter = require "game.greeter"
local cjson = require "cjson"
local scene = require "game.scene"
local cube = require "game.cube"
require "core.values"

local frames = 0

function main()
    log("trace: main")
    log(greeter.greet("player"))
    print("print:", "the Lua library's own, or the debug log when the log level is above 0")
    log("md5('zorvane') =", md5("zorvane"))

    -- 2^53 + 1 does not fit a double; the boxed integers keep every bit.
    local big = int64.new("9007199254740993")
    log("int64:", tostring(big + 1), "uint64 max:", tostring(uint64.new(0) - 1))

    local v = Vector3.New(3, 0, 4)
    log("Vector3:", tostring(v), "length", v:Magnitude(), "normalized", tostring(v:Normalized()))
    log("cjson:", cjson.encode({1, 2, {name = "demo"}}))
    log("bit:", bit.tohex(bit.bor(0xF0, 0x0F)))
    scene.build()
    cube.build()
end

function onEnterFirstLevel()
    log("trace: onEnterFirstLevel")
end

-- Once a frame; the trace shows the first frame and then one line a second.
function Update()
    frames = frames + 1
    if frames == 1 or frames % 60 == 0 then log("trace: Update", frames) end
end

function Deactive()
    log("trace: Deactive after", frames, "frames")
end

function BeforeActive()
    log("trace: BeforeActive")
end

function onResize()
    log("trace: onResize")
end

function Stop()
    log("trace: cube turned", cube.turns, "times")
    log("trace: Stop after", frames, "frames")
end

function LateUpdate() end
function FixedUpdate() end
-- The value classes and the frame functions above are all defined: the natives read them now.
opentolualibs()
