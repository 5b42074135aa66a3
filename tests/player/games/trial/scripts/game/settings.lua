-- What the game keeps between runs: the number of runs in the user defaults, and a line of
-- its own in a file of the writable folder.
local layout = require "game.layout"

local settings = {}

function settings.load()
    local ud = ui.UserDefault:getInstance()
    local fu = ui.FileUtils:getInstance()
    local path = fu:getWritablePath() .. layout.save
    settings.runs = ud:getIntegerForKey("runs", 0) + 1
    settings.lastSave = fu:isFileExist(path) and fu:getStringFromFile(path) or "none"
    ud:setIntegerForKey("runs", settings.runs)
    ud:setStringForKey("player", "trial")
    ud:flush()
    fu:writeDataToFile("last run " .. settings.runs, 64, path)
    log("trial: runs", settings.runs, ud:getStringForKey("player"))
    log("trial: save", settings.lastSave)
end

return settings
