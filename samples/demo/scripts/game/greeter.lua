-- A module in a subfolder: require "game.greeter" reads scripts/game/greeter.lua.
local greeter = {}

function greeter.greet(name)
    return "hello, " .. name .. " (from " .. debug.getinfo(1, "S").source .. ")"
end

return greeter
