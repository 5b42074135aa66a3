-- The sample game's entry script.
function main()
    log("demo: main")
end
